/*
 * Builds a new OpenSSL store by walking the subkeys of the registry's root store and decoding the
 * blob of each. An entry that cannot be read or decoded is passed over, so it does not keep the
 * others out. When the key itself cannot be opened the store comes back empty, and a chain checked
 * against it finds no trusted root.
 */
#include "machine_roots.h"

#include <string>
#include <vector>

#include "winplat/capicom.h"
#include "winplat/registry.h"

namespace capicom {
namespace {

constexpr DWORD kMaxKeyName = 256;

// The DER in the "Blob" value of the root-store entry name; empty when there is none.
std::vector<uint8_t> ReadBlob(HKEY store, const WCHAR* name) {
  HKEY entry = nullptr;
  if (RegOpenKeyExW(store, name, 0, KEY_QUERY_VALUE, &entry) != ERROR_SUCCESS) return {};
  DWORD type = REG_NONE;
  DWORD size = 0;
  std::vector<uint8_t> blob;
  // The first query has no buffer and only learns the type and size; the second fetches the bytes.
  if (RegQueryValueExW(entry, u"Blob", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      type == REG_BINARY) {
    blob.resize(size);
    if (RegQueryValueExW(entry, u"Blob", nullptr, &type, blob.data(), &size) != ERROR_SUCCESS) {
      blob.clear();
    }
  }
  RegCloseKey(entry);
  return blob;
}

void AddRoot(X509_STORE* store, const std::vector<uint8_t>& der) {
  const unsigned char* cursor = der.data();
  const OpenSslPtr<X509, X509_free> root(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  // The store takes its own reference, so root still frees the one it holds.
  if (root) X509_STORE_add_cert(store, root.get());
}

}  // namespace

OpenSslPtr<X509_STORE, X509_STORE_free> LoadMachineRoots() {
  OpenSslPtr<X509_STORE, X509_STORE_free> roots(X509_STORE_new());
  HKEY store = nullptr;
  if (!roots || RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMachineRootStoreKey, 0, KEY_READ, &store) !=
                    ERROR_SUCCESS) {
    return roots;
  }
  WCHAR name[kMaxKeyName];
  for (DWORD index = 0;; ++index) {
    // The call overwrites length with the name's length, so the capacity is set again for each
    // entry.
    DWORD length = kMaxKeyName;
    const LONG result =
        RegEnumKeyExW(store, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_MORE_DATA) continue;  // no certificate entry has so long a name
    if (result != ERROR_SUCCESS) break;
    const std::vector<uint8_t> der = ReadBlob(store, name);
    if (!der.empty()) AddRoot(roots.get(), der);
  }
  RegCloseKey(store);
  return roots;
}

}  // namespace capicom
