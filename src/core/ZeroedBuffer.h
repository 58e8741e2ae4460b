#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>

// A fixed-size block of bytes that starts zeroed without writing the zeros:
// a large block is a fresh anonymous mapping whose pages the system hands
// out zeroed on first touch, so a drawing layer nobody has drawn on costs
// neither the clearing nor the memory. (The heap would give such a block
// back from memory freed earlier and have to clear it.)
class TZeroedBuffer {
 public:
  TZeroedBuffer() = default;
  // Empty when the memory cannot be had.
  explicit TZeroedBuffer(std::size_t size);
  ~TZeroedBuffer() { clear(); }
  TZeroedBuffer(TZeroedBuffer&& other) noexcept
      : Bytes(std::exchange(other.Bytes, nullptr)),
        Size(std::exchange(other.Size, 0)),
        WarmedTo(std::exchange(other.WarmedTo, 0)) {}
  TZeroedBuffer& operator=(TZeroedBuffer&& other) noexcept {
    if (this != &other) {
      clear();
      Bytes = std::exchange(other.Bytes, nullptr);
      Size = std::exchange(other.Size, 0);
      WarmedTo = std::exchange(other.WarmedTo, 0);
    }
    return *this;
  }
  TZeroedBuffer(const TZeroedBuffer&) = delete;
  TZeroedBuffer& operator=(const TZeroedBuffer&) = delete;

  bool empty() const { return Size == 0; }
  std::size_t size() const { return Size; }
  std::uint8_t* data() { return Bytes; }
  const std::uint8_t* data() const { return Bytes; }
  std::uint8_t& operator[](std::size_t i) { return Bytes[i]; }
  std::uint8_t operator[](std::size_t i) const { return Bytes[i]; }
  void clear();
  // Whether the bytes [offset, offset + length) are known to be zero without
  // looking at them: no page holding them was touched since the block was
  // mapped. Looking would cost what the block saves, a page fault a page.
  // False whenever that cannot be known (a small block from the heap, a page
  // that was read or written, no page map to ask): the bytes may still be
  // zero then.
  bool IsUntouched(std::size_t offset, std::size_t length) const;
  // Brings the block's pages into memory ahead of their first use, going on
  // from where the last call stopped, until `deadline` has passed (one page
  // at least); true while pages remain. The bytes stay as they are. A page's
  // first touch is a page fault, tens of microseconds on some machines: a
  // few of them in one pen move would make it late, while an idle moment
  // hides them. Warmed pages count as touched.
  bool Warm(std::chrono::steady_clock::time_point deadline);
  bool Warmed() const { return WarmedTo >= Size; }

 private:
  std::uint8_t* Bytes = nullptr;
  std::size_t Size = 0;
  // Pages below this offset were warmed.
  std::size_t WarmedTo = 0;
};
