// Settings of the build for the ratings client: the time-out of each phase of an HTTP
// request, the largest answer or download accepted, and the server a new connection
// starts with before the lookup service names its own.
#pragma once

#include <cstdint>

namespace lumpath {

inline constexpr uint32_t kRatingsTimeoutMs = VN_RATINGS_TIMEOUT_MS;
inline constexpr uint32_t kRatingsMaxAnswerBytes = VN_RATINGS_MAX_ANSWER_BYTES;
inline constexpr char16_t kRatingsDefaultHost[] = u"" VN_RATINGS_DEFAULT_HOST;

}  // namespace lumpath
