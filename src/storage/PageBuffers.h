#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The 64 KB buffers of the file caches' pages, kept for the whole process:
// a buffer a cache gives up goes back to the pool and the next page of any
// cache takes it as it is. A save or a read of a large board then reuses
// memory it already touched instead of faulting fresh memory in page after
// page (and the heap has nothing to hand back to the kernel between saves).
// Buffers are never cleared: their owner tracks which bytes hold content.
class TPageBuffers {
 public:
  static constexpr std::size_t kBufferSize = 65536;
  // Buffers kept at most (256 MB); buffers given back beyond it are freed.
  static constexpr std::size_t kKeepLimit = 4096;

  struct TGiveBack {
    void operator()(std::uint8_t* buffer) const { Give(buffer); }
  };
  using TBuffer = std::unique_ptr<std::uint8_t[], TGiveBack>;

  // A kept buffer, or a fresh one when none is kept; its bytes are whatever
  // its last user left.
  static TBuffer Take();
  // Buffers taken fresh from the heap since the process started.
  static std::size_t FreshCount();
  // Buffers waiting in the pool.
  static std::size_t KeptCount();

 private:
  static void Give(std::uint8_t* buffer);
};
