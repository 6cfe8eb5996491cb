// Export marker of libwinplat.so. The library is built with hidden visibility; every
// function and object of its public API carries WINPLAT_API so that modules, the host
// and the tests bind to the one copy loaded in the process.
#pragma once

#define WINPLAT_API __attribute__((visibility("default")))
