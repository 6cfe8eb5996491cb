// The module's entry: the platform loader calls DllEntryPoint after the static objects
// are built (attach) and before they are destroyed (detach). DllMain registers the trace
// provider for as long as the module is loaded.

#include "frame/module_export.h"
#include "frame/module_statics.h"
#include "frame/trace.h"
#include "frame/trace_provider.h"
#include "winplat/modules.h"

// {6B1F8E52-93C4-4D7A-A0E1-5C2F7B94D310}
VN_TRACE_UNIT(0x6B1F8E52, 0x93C4, 0x4D7A, 0xA0, 0xE1, 0x5C, 0x2F, 0x7B, 0x94, 0xD3, 0x10)

// Attach: registers the trace provider and turns thread notifications off. Detach:
// unregisters it. Always TRUE.
BOOL DllMain(HMODULE module, DWORD reason, void*) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      vnTrace::RegisterProvider();
      VN_TRACE_INFO(10);
      DisableThreadLibraryCalls(module);
      break;
    case DLL_PROCESS_DETACH:
      VN_TRACE_INFO(11);
      vnTrace::UnregisterProvider();
      break;
    default:
      break;
  }
  return TRUE;
}

// Refuses the attach when a static object failed (the core module could not be bound);
// otherwise DllMain.
VN_MODULE_EXPORT BOOL DllEntryPoint(HMODULE module, DWORD reason, void* reserved) {
  if (reason == DLL_PROCESS_ATTACH && !vnTal::ModuleStaticsReady()) return FALSE;
  return DllMain(module, reason, reserved);
}
