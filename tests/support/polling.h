// Waiting in tests for something to happen without sleeping a guessed time: poll a
// condition until it holds or a deadline passes. kPatience is far beyond what a loaded
// machine needs when the code works, so only a fault makes a test wait it out; use it as
// the bound of every wait that is meant to succeed. Any thread may call.
#pragma once

#include <chrono>
#include <functional>

#include "winplat/types.h"

namespace vntest {

// The bound of waits that are meant to succeed.
constexpr std::chrono::milliseconds kPatience{30000};
constexpr DWORD kPatienceMs = static_cast<DWORD>(kPatience.count());

// Polls condition every millisecond until it holds (true) or timeout passes (false).
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kPatience);

// Waits until exactly `count` threads (of any process) are waiting on the object.
bool WaitForWaiters(HANDLE object, int count, std::chrono::milliseconds timeout = kPatience);

}  // namespace vntest
