#include <gtest/gtest.h>

#include "frame/vn_result.h"

namespace {

struct Mapping {
  uint32_t vnResult;
  uint32_t hresult;
};

TEST(HResultFromVnResult, MapsEveryFrameworkResult) {
  const Mapping kMappings[] = {
      {0x00010000, 0x00000000},  // VN_OK: S_OK
      {0x00010001, 0x00000001},  // VN_OK_FALSE: S_FALSE
      {0x00000000, 0x00000000},  // other successes: S_OK
      {0x00010002, 0x00000000},
      {0x7FFFFFFF, 0x00000000},
      {0x80010200, 0x80004002},  // E_NOINTERFACE
      {0x80010201, 0x8007000E},  // E_OUTOFMEMORY
      {0x80010202, 0x80004001},  // E_NOTIMPL
      {0x80010203, 0x80070057},  // E_INVALIDARG
      {0x80010204, 0x80070005},  // E_ACCESSDENIED
      {0x8001FFFF, 0x80004005},  // VN_E_FAIL: E_FAIL
      {0x800101FF, 0x8000FFFF},  // every other failure: E_UNEXPECTED
      {0x80010205, 0x8000FFFF},
      {0x80010300, 0x8000FFFF},
      {0x80010302, 0x8000FFFF},
      {0x80010303, 0x8000FFFF},
      {0x80000100, 0x8000FFFF},
      {0x80000200, 0x8000FFFF},
      {0x80000207, 0x8000FFFF},
      {0x80004005, 0x8000FFFF},
  };
  for (const Mapping& mapping : kMappings) {
    const HRESULT mapped = HResultFromVnResult(static_cast<VNRESULT>(mapping.vnResult));
    EXPECT_EQ(static_cast<uint32_t>(mapped), mapping.hresult) << std::hex << mapping.vnResult;
  }
}

}  // namespace
