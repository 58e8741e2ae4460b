#pragma once

#include <cstdint>

// The three integers of a journal entry: (reference, code word, value word).
//
// A wait entry is (kWaitReference, 0, steps). The code word holds the change
// code in its low byte and a page id in bits 8-27; in the undo journal bit 29
// joins the entry to the next one (both came from one engine step) and bit 30
// ends a user step. Bit 31 marks a variable entry.
constexpr std::int32_t kWaitReference = -2;
// The board root itself, in the undo journal.
constexpr std::int32_t kRootReference = -1;
constexpr std::uint32_t kJoinedBit = 0x20000000;
constexpr std::uint32_t kStepEndBit = 0x40000000;
constexpr std::uint32_t kVariableBit = 0x80000000;
// The code of a variable entry: its value word holds the variable's whole
// value, or only the elements a delayed store changed ("#=" in the text).
enum class TVariableEntryCode : std::uint8_t { Whole = 0, ChangedElements = 1 };
constexpr std::int32_t kNoPageId = 0xFFFFF;
// Bits 24-30 of a record journal's code word: steps to wait before the
// entry applies.
constexpr int kDelayShift = 24;
constexpr std::int32_t kMaxDelay = 127;
constexpr int DelayOfWord(std::uint32_t word) { return static_cast<int>((word >> kDelayShift) & 0x7F); }
// The value of the triple (0, 0, value) that a compile with errors puts in
// front of the journal.
constexpr std::int32_t kErrorMarkerValue = -2;
// Share word: a datum block was written before the line.
constexpr std::uint32_t kShareBlockBit = 0x80000000;
// The receive journal's page index when no page applies.
constexpr std::int32_t kNoPageIndex = 0xFFFF;

constexpr int CodeOfWord(std::uint32_t word) { return static_cast<int>(word & 0xFF); }
constexpr std::int32_t PageIdOfWord(std::uint32_t word) { return static_cast<std::int32_t>((word >> 8) & 0xFFFFF); }
constexpr std::uint32_t CodeWord(int code, std::int32_t pageId) {
  return (static_cast<std::uint32_t>(code) & 0xFF) | (static_cast<std::uint32_t>(pageId & 0xFFFFF) << 8);
}

// What the top byte of a value word says its low 24 bits are.
enum class TValueKind : std::uint8_t {
  Plain = 0,  // the number itself; 0 is no value (an empty text)
  SmallInt = 1,  // n + 65536, for -65536 < n < 65536
  Double = 2,  // index of one double
  String = 3,  // index of a string
  Bulk = 4,  // index of a bulk datum
  FourDoubles = 5,
  ThreeDoubles = 6,
  TwoDoubles = 7,
  FiveDoubles = 8,
};

// Value words from this one up are packed points: bits 15-29 hold a + 16384
// and bits 0-14 b + 16384.
constexpr std::uint32_t kPackedPointWord = 0x40000000;
constexpr int kPointBias = 16384;
constexpr std::uint32_t PackPoint(std::int32_t a, std::int32_t b) {
  return kPackedPointWord | static_cast<std::uint32_t>(a + kPointBias) << 15 | static_cast<std::uint32_t>(b + kPointBias);
}
// A pointer entry whose first coordinate is this one carries a cursor shape;
// at or below kBoardEventX, a recorded board event.
constexpr std::int32_t kCursorShapeX = -16100;
constexpr std::int32_t kBoardEventX = -15001;
constexpr std::int32_t PointA(std::uint32_t word) { return static_cast<std::int32_t>((word >> 15) & 0x7FFF) - kPointBias; }
constexpr std::int32_t PointB(std::uint32_t word) { return static_cast<std::int32_t>(word & 0x7FFF) - kPointBias; }

// Value words from this one up refer to no side table (packed points, wait
// counts).
constexpr std::uint32_t kFirstUnindexedWord = 0x09000000;

constexpr std::uint32_t ValueWord(TValueKind kind, std::uint32_t payload) {
  return static_cast<std::uint32_t>(kind) << 24 | (payload & 0xFFFFFF);
}
constexpr TValueKind KindOfWord(std::uint32_t word) { return static_cast<TValueKind>(word >> 24); }
constexpr std::uint32_t IndexOfWord(std::uint32_t word) { return word & 0xFFFFFF; }
// Doubles a value word of the kind takes in the value buffer.
constexpr int DoublesOfKind(TValueKind kind) {
  switch (kind) {
    case TValueKind::Double: return 1;
    case TValueKind::FourDoubles: return 4;
    case TValueKind::ThreeDoubles: return 3;
    case TValueKind::TwoDoubles: return 2;
    case TValueKind::FiveDoubles: return 5;
    default: return 0;
  }
}

// The undo request the hub keeps for the main loop's next tick; any other
// value is a signed number of units to move (negative: back).
enum class TUndoRequest : std::int32_t {
  None = 0x40000000,
  Undo = 0x40000001,
  Redo = 0x40000002,
  Jump = 0x40000003,
  // Given to RequestUndoJump: remember the current position for the jumps.
  MarkJump = 0x40000004,
};
