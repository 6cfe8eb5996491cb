# The module: loaded and unloaded through the platform loader with tracing enabled, then
# the trace statements it wrote (information 10 and 11: attach and detach).
set -euo pipefail
sink="$VN_MACHINE_ROOT/module.trace"
VN_TRACE="4:1:$sink" "$VN_BIN/frame_load_module" "$VN_BIN/qtSvcPlg.dll"
echo "loaded and unloaded $VN_BIN/qtSvcPlg.dll"
"$VN_BIN/vnhost" trace "$sink"
