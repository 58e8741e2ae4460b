#pragma once

#include <functional>

// The program's one way to pause the calling thread for a number of
// milliseconds. Tests install their own, so that a loop that pauses between
// passes runs on a clock they move instead of the wall clock.
void SleepMs(int ms);
// An empty function restores real sleeping.
void SetSleepSource(std::function<void(int)> source);
