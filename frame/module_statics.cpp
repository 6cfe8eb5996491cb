// Every static object of the module, in one unit so that they are built in this order
// and destroyed in the reverse order:
//   1. string support (std::u16string needs no static object)
//   2. the delay loader of the framework core module
//   3. zip kit tables and the COM support's placeholder (none needed here)
//   4. the cached shared managed loader and its lock
//   5. the product-information object
//   6. the lock of the feature-settings singleton
//   7. the statics of the rules code
//   8. the statics of the ratings client
//   9. the SHA-1 provider of the file-trust component
// Rows 4 to 9 join here with the code that uses them.

#include "frame/module_statics.h"

#include "frame/delay_loader.h"

namespace {

vnTal::CDelayLoader delayLoader;  // row 2

}  // namespace

namespace vnTal {

bool ModuleStaticsReady() { return delayLoader.IsBound(); }

}  // namespace vnTal
