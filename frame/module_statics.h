// The module's static objects, built when the module is loaded and destroyed when it is
// unloaded (module_statics.cpp holds them in their load order). Read by the module entry
// point, under the platform's loader lock.
#pragma once

namespace vnTal {

// True when every static object was built, so the module may be attached.
bool ModuleStaticsReady();

}  // namespace vnTal
