#pragma once

// The benchmark program's one T: made when a benchmark first asks for it
// (after main has set up what it needs, and only when a benchmark that
// needs it runs) and kept to the end of the program, so that every benchmark
// of the program times the same world and none pays for making it.
template <class T>
T& MadeOnce() {
  static T value;
  return value;
}
