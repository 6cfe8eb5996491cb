// The signing chain of the lumpath tests, made with the test signing kit, the trust
// settings that accept it, and serving a file with its guard file and signature the way
// the ratings server does. Test thread only.
#pragma once

#include <string>

#include "fake_lookup_service.h"
#include "filetrust/trust_settings.h"
#include "guarded_files.h"
#include "test_chain.h"
#include "winplat/text.h"

namespace lumpath_test {

struct KitSigning {
  testpki::ChainNames names = filetrust_test::testChainNames();
  testpki::Chain chain = testpki::makeChain(names);
  gfs::TrustSettings trust = filetrust_test::trustSettingsFor(names, chain.root);

  // Serves `name` with `data`, its guard file (listing the lower-cased name) and the
  // guard's signature by `signer` (this chain when null).
  void Serve(FakeLookupService& server, const std::string& name, const std::string& data,
             const testpki::Chain* signer = nullptr) const {
    const std::u16string wide = winplat::Utf8ToWide(name);
    const std::string guard =
        testpki::guardFor(winplat::WideToUtf8(winplat::ToLower(wide)), data);
    const std::vector<uint8_t> signature = testpki::signGuard(guard, signer ? *signer : chain);
    server.Serve(wide, data);
    server.Serve(wide + u".grd", guard);
    server.Serve(wide + u".sig", std::string(signature.begin(), signature.end()));
  }
};

}  // namespace lumpath_test
