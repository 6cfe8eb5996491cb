// The machine's trusted root certificates, read from the registry's root store
// (kMachineRootStoreKey of winplat/capicom.h) each time a chain is checked, so a root
// added or removed takes effect at once. Any thread may call.
#pragma once

#include <openssl/x509.h>

#include "openssl_ptr.h"

namespace capicom {

// A store of every root certificate the machine trusts; entries that do not decode are
// left out. Null only when memory runs out.
OpenSslPtr<X509_STORE, X509_STORE_free> LoadMachineRoots();

}  // namespace capicom
