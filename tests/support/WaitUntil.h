#pragma once

#include <chrono>
#include <functional>

// How a test waits for another thread or process (a worker, a child
// program, the kernel's pseudo-terminal, the X server): it asks done again
// and again, pausing a millisecond between the questions, until done holds
// or the deadline has passed, and answers done's last answer. done may also
// take the step that lets the other side's work arrive (a tick of the code
// under test, a pass of the event loop). The deadline only ends a test that
// fails: it is long enough for a loaded machine running the sanitizers.
inline constexpr std::chrono::milliseconds kWaitDeadline{10000};

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = kWaitDeadline);
