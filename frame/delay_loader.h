// vnTal::CDelayLoader binds the framework core module vnLib.dll when this module loads:
// it loads the core module by the ordinary search (this module's folder first, then the
// system's library path, never the current folder) and binds every operation the module
// uses at once. A failure fails the loading of this module. The core module stays loaded.
// Built once, by the module's statics, before anything else of the module runs.
#pragma once

namespace vnTal {

class CDelayLoader {
 public:
  CDelayLoader();
  CDelayLoader(const CDelayLoader&) = delete;
  CDelayLoader& operator=(const CDelayLoader&) = delete;

  // True when the core module was loaded and bound.
  bool IsBound() const { return bound_; }

 private:
  bool bound_ = false;
};

}  // namespace vnTal
