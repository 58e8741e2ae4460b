#pragma once

#include <cstddef>
#include <thread>

// Keeps the heap the process has touched: freed memory at the heap's top is
// not handed back to the kernel and large blocks come from the heap rather
// than fresh mappings, so a save, an open or a picture of the same size
// costs the same each time instead of faulting its memory in again. Called
// once at start-up, before other threads run.
void KeepHeapBetweenUses();

// Faults the pages of [start, start + length) in, ready to be written,
// without changing what they hold; the highest first. False when the system
// cannot (then nothing changed).
bool FaultInForWriting(void* start, std::size_t length);

// Readies the heap room the first pictures will take while the program sets
// itself up: the room at the heap's top is faulted in on a thread of its own,
// from its far end, as the pictures are taken from its near end. Each fresh
// page costs a fault and its clearing, most of the first paint of a large
// window otherwise. After KeepHeapBetweenUses, so the room stays the heap's.
class THeapWarmer {
 public:
  explicit THeapWarmer(std::size_t bytes);
  ~THeapWarmer();
  THeapWarmer(const THeapWarmer&) = delete;
  THeapWarmer& operator=(const THeapWarmer&) = delete;

 private:
  std::thread Worker;
};
