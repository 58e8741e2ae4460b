/*
 * Serialises each frame of a TSaveInfo as a GIF graphic control extension, an image descriptor, an
 * optional local colour table and LZW image data. WriteGifFrames checks each frame with FrameFits
 * and writes its headers. It then hands the indexes to CompressIndexes, which matches strings
 * through an open-addressed hash table. CompressIndexes feeds the codes to TCodePacker, which
 * packs them into sub-blocks of up to 255 bytes. GifError is shared: it is set to geInternal at
 * the start, to a reason by FrameFits, and to geNone on success. Frames written before a refused
 * frame stay in out.
 */
#include "core/GifFrameWriter.h"

#include <algorithm>
#include <array>

#include "platform/LittleEndian.h"

TGIFError GifError = geNone;

namespace {

// At most 4096 - 258 entries are stored in 5119 slots, so probing always reaches an empty slot.
constexpr int kHashSlots = 5119;
constexpr int kMaxCode = 4096;
// No real key reaches this value, since keys are at most 255 * 4096 + 4095.
constexpr uint32_t kEmptySlot = UINT32_MAX;

// Packs codes least significant bit first and emits them as data sub-blocks.
class TCodePacker {
 public:
  explicit TCodePacker(std::vector<uint8_t>& out) : Out(out) {}

  // Codes are at most 12 bits wide and fewer than 8 bits stay pending, so Bits never holds more
  // than 20 bits.
  void Put(int code, int width) {
    Bits |= static_cast<uint32_t>(code) << BitCount;
    BitCount += width;
    while (BitCount >= 8) {
      Byte(static_cast<uint8_t>(Bits & 255));
      Bits >>= 8;
      BitCount -= 8;
    }
  }

  // A partial last byte is padded with zero bits. The trailing 0 is the block terminator.
  void Finish() {
    if (BitCount > 0) Byte(static_cast<uint8_t>(Bits & 255));
    Bits = 0;
    BitCount = 0;
    if (Length > 0) Flush();
    Out.push_back(0);
  }

 private:
  void Byte(uint8_t value) {
    Block[Length++] = value;
    if (Length == 255) Flush();
  }
  void Flush() {
    // Each sub-block starts with its length byte.
    Out.push_back(static_cast<uint8_t>(Length));
    Out.insert(Out.end(), Block.begin(), Block.begin() + Length);
    Length = 0;
  }

  std::vector<uint8_t>& Out;
  std::array<uint8_t, 255> Block{};
  int Length = 0;
  uint32_t Bits = 0;
  int BitCount = 0;
};

// The variable-length-code LZW of GIF: greedy matching, a clear code first,
// and a clear code instead of a new entry once 4096 codes are in use.
void CompressIndexes(std::vector<uint8_t>& out, const std::vector<uint8_t>& data, int minCodeSize) {
  // With minCodeSize 8, the clear code is 256, the end code is 257, the first free code is 258 and
  // the width is 9.
  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;
  const int firstWidth = minCodeSize + 1;
  std::vector<uint32_t> keys(kHashSlots, kEmptySlot);
  std::vector<uint16_t> codes(kHashSlots, 0);
  int nextCode = clearCode + 2;
  int width = firstWidth;
  TCodePacker packer(out);

  const auto emit = [&](int code) {
    packer.Put(code, width);
    if (code == clearCode) {
      width = firstWidth;
    } else if (nextCode > (1 << width) - 1 && width < 12) {
      ++width;
    }
  };

  emit(clearCode);
  // FrameFits has already required width * height > 0 bytes, so data[0] exists.
  int prefix = data[0];
  for (size_t i = 1; i < data.size(); ++i) {
    const int next = data[i];
    // prefix is below 4096, so each (prefix, next) pair has its own key.
    const uint32_t key = static_cast<uint32_t>(next) * kMaxCode + static_cast<uint32_t>(prefix);
    // Slots start below 4096, and the step walks backwards through the table, wrapping around.
    int slot = (next << 4) ^ prefix;
    const int step = slot == 0 ? 1 : kHashSlots - slot;
    bool found = false;
    while (keys[static_cast<size_t>(slot)] != kEmptySlot) {
      if (keys[static_cast<size_t>(slot)] == key) {
        found = true;
        break;
      }
      slot -= step;
      if (slot < 0) slot += kHashSlots;
    }
    if (found) {
      prefix = codes[static_cast<size_t>(slot)];
      continue;
    }
    emit(prefix);
    // When the table is full, a clear code follows the prefix and the dictionary starts again.
    if (nextCode < kMaxCode) {
      keys[static_cast<size_t>(slot)] = key;
      codes[static_cast<size_t>(slot)] = static_cast<uint16_t>(nextCode++);
    } else {
      emit(clearCode);
      std::fill(keys.begin(), keys.end(), kEmptySlot);
      nextCode = clearCode + 2;
    }
    prefix = next;
  }
  // The last pending match and the end code close the stream.
  emit(prefix);
  emit(endCode);
  packer.Finish();
}

bool FrameFits(const TFrameInfo& frame, int minCodeSize) {
  if (frame.iiWidth <= 0 || frame.iiHeight <= 0 || frame.iiWidth > 65535 || frame.iiHeight > 65535 ||
      frame.iiLeft < 0 || frame.iiLeft > 65535 || frame.iiTop < 0 || frame.iiTop > 65535) {
    GifError = geFileFormat;
    return false;
  }
  if (frame.iiColorUsed < 1 || frame.iiColorUsed > 256) {
    GifError = geTooManyColors;
    return false;
  }
  if (frame.iiData.size() != static_cast<size_t>(frame.iiWidth) * static_cast<size_t>(frame.iiHeight)) {
    GifError = geInternal;
    return false;
  }
  // An index the code size cannot carry would make the data undecodable.
  const uint8_t largest = *std::max_element(frame.iiData.begin(), frame.iiData.end());
  // For example, 5 colours give code size 3, so every index must be below 8.
  if (largest >= (1 << minCodeSize)) {
    GifError = geIndexOutOfBounds;
    return false;
  }
  return true;
}

}  // namespace

int GifMinimumCodeSize(int32_t colorsUsed) {
  // GIF requires at least 2. For example, 1 colour gives 2, 5 colours give 3 and 256 colours give
  // 8.
  int size = 2;
  while (size < 8 && colorsUsed > (1 << size)) ++size;
  return size;
}

bool WriteGifFrames(std::vector<uint8_t>& out, TSaveInfo& info) {
  GifError = geInternal;
  // Local colour tables are written only for multi-frame files that do not use the global table.
  const bool localTable = info.siFrames.size() > 1 && !info.siUseGlobalColorTable;
  for (TFrameInfo& frame : info.siFrames) {
    const int minCodeSize = GifMinimumCodeSize(frame.iiColorUsed);
    if (!FrameFits(frame, minCodeSize)) return false;

    // Index 255 is never marked transparent.
    const bool transparent = frame.iiTransparent && (frame.iiTransparentColorIndex & 255) != 255;
    // The extension introducer, the graphic control label and the block size.
    out.insert(out.end(), {0x21, 0xF9, 4});
    // The disposal method goes in bits 2 to 4 and the transparency flag in bit 0.
    out.push_back(static_cast<uint8_t>((frame.iiDisposalMethod & 7) << 2 | (transparent ? 1 : 0)));
    // GIF stores delays in hundredths of a second, so 1000 ms becomes 100.
    AppendLe16(out, std::clamp(frame.iiDelay / 10, 0, 65535));
    out.push_back(static_cast<uint8_t>(frame.iiTransparentColorIndex & 255));
    out.push_back(0);

    out.push_back(0x2C);
    AppendLe16(out, frame.iiLeft);
    AppendLe16(out, frame.iiTop);
    AppendLe16(out, frame.iiWidth);
    AppendLe16(out, frame.iiHeight);
    uint8_t packed = frame.iiInterlaced ? 0x40 : 0;
    // Bit 7 flags a local table, and the low bits store log2(entries) - 1. For example, code size
    // 3 stores 2 for 8 entries.
    if (localTable) packed |= static_cast<uint8_t>(0x80 | (minCodeSize - 1));
    out.push_back(packed);
    if (localTable) {
      const size_t entries = size_t{1} << minCodeSize;
      for (size_t i = 0; i < entries * 3; ++i)
        out.push_back(i < frame.iiPalette.size() ? frame.iiPalette[i] : 0);
    }

    out.push_back(static_cast<uint8_t>(minCodeSize));
    CompressIndexes(out, frame.iiData, minCodeSize);
    // The frame's index data is released once it has been compressed.
    frame.iiData = {};
  }
  GifError = geNone;
  return true;
}
