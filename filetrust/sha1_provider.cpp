#include "filetrust/sha1_provider.h"

#include <atomic>

namespace gfs {
namespace {

std::atomic<const CTalCryptSha1*> registeredProvider{nullptr};

}  // namespace

CTalCryptSha1::CTalCryptSha1() { registeredProvider.store(this); }

CTalCryptSha1::~CTalCryptSha1() {
  const CTalCryptSha1* self = this;
  registeredProvider.compare_exchange_strong(self, nullptr);
}

// Without the library loaded there is nothing to compute with.
bool CTalCryptSha1::calc(const uint8_t*, size_t, uint8_t*) const { return false; }

bool CTalCryptSha1::calc(const std::u16string&, uint8_t*) const { return false; }

const CTalCryptSha1* CTalCryptSha1::registered() { return registeredProvider.load(); }

}  // namespace gfs
