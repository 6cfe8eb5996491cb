// VNRESULT is the framework's signed 32-bit result code; a negative value is a failure.
// Callers test for failure with `< 0`, since several successes exist besides VN_OK.
// Constants only; any thread may use them.
#pragma once

#include <cstdint>

using VNRESULT = int32_t;

namespace vn_result_detail {
constexpr VNRESULT Code(uint32_t bits) { return static_cast<VNRESULT>(bits); }
}  // namespace vn_result_detail

inline constexpr VNRESULT VN_OK = vn_result_detail::Code(0x00010000);
inline constexpr VNRESULT VN_OK_FALSE = vn_result_detail::Code(0x00010001);
inline constexpr VNRESULT VN_E_NOINTERFACE = vn_result_detail::Code(0x80010200);
inline constexpr VNRESULT VN_E_OUTOFMEMORY = vn_result_detail::Code(0x80010201);
inline constexpr VNRESULT VN_E_NOTIMPL = vn_result_detail::Code(0x80010202);
inline constexpr VNRESULT VN_E_INVALIDARG = vn_result_detail::Code(0x80010203);
inline constexpr VNRESULT VN_E_ACCESSDENIED = vn_result_detail::Code(0x80010204);
// Module file missing or not loadable, or its folder not available.
inline constexpr VNRESULT VN_E_FILE_NOT_FOUND = vn_result_detail::Code(0x80010300);
// A loaded module lacks GetFactory or GetObjectCount.
inline constexpr VNRESULT VN_E_NO_EXPORTS = vn_result_detail::Code(0x80010302);
// Module refused by the trust check, or its path does not fit its buffer.
inline constexpr VNRESULT VN_E_FILE_REJECTED = vn_result_detail::Code(0x80010303);
inline constexpr VNRESULT VN_E_FAIL = vn_result_detail::Code(0x8001FFFF);

// Settings manager results.
inline constexpr VNRESULT VN_E_SETTINGS_NOT_FOUND = vn_result_detail::Code(0x80000100);
inline constexpr VNRESULT VN_E_SETTINGS_MORE_DATA = vn_result_detail::Code(0x80000200);
inline constexpr VNRESULT VN_E_SETTINGS_NOT_RUNNING = vn_result_detail::Code(0x80000207);
