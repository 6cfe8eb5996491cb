// isolate.ini read with a key, as the delay loader reads it, and as a section listing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/isolation_profile.h"
#include "fuzz_support.h"
#include "winplat/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = winplat::Utf8ToWide(fuzz::WriteInput(data, size));
  std::vector<char16_t> buffer(64);
  GetIsolationProfileString(u"silo", u"", buffer.data(), static_cast<DWORD>(buffer.size()),
                            path.c_str());
  GetIsolationProfileString(nullptr, nullptr, buffer.data(), static_cast<DWORD>(buffer.size()),
                            path.c_str());
  return 0;
}
