// Marks a function as an export of the module: C linkage and visible outside the shared
// object, which otherwise exports nothing.
#pragma once

#define VN_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
