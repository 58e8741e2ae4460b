#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "parts/table/TableRecordBytes.h"
#include "parts/table/TableRecords.h"

// The content of a table part that its stream "!0" holds: the grid of text
// cells, the size of every column and row, the settings and the display
// items.
struct TTableContent {
  std::int32_t ColCount = 2;
  std::int32_t RowCount = 5;
  // Column-major: cell (column c, row r) is entry c x RowCount + r. A stream
  // may hold another count; cells beyond the list read as empty.
  std::vector<std::string> Cells = std::vector<std::string>(10);
  std::vector<std::int32_t> ColWidths = std::vector<std::int32_t>(2, 64);
  std::vector<std::int32_t> RowHeights = std::vector<std::int32_t>(5, 16);
  TTableSettings Settings;
  TWorkOffsets WorkOffsets{};
  std::vector<TTableDispItem> DispItems = std::vector<TTableDispItem>(1);
  // Stored and written back as read; nothing else uses them.
  std::int32_t ReservedInt = 0;
  std::string ReservedText;
  std::uint8_t ReservedByte = 0;
};

// The most cells a stream can count (24 bits), and so the largest grid.
inline constexpr std::int64_t kMaxTableCells = 0xFFFFFF;
// The most display items a stream may hold.
inline constexpr std::int32_t kMaxDispItems = 100;

// The grid of a new table: 2 columns of width 64, 5 rows of height 16, 10
// empty cells.
void SetDefaultGrid(TTableContent& content);
// The default settings record, one default table item and empty reserved fields.
void SetDefaultRecords(TTableContent& content);

enum class TTableLayout {
  AnyVersion,  // a board's stream of any version, converted to the current one
  Current,     // a stream written by this program (sharing, undo), read as it is
};

// What a read found besides the content.
struct TTableStreamRead {
  // No grid, or one that no stream can hold: the default table was taken.
  bool NewTable = false;
  // 8 when the column word carried the older writers' mark.
  std::uint8_t OldCardMark = 0;
  // A stream older than version 330 with a push-button item: such tables
  // took the pointer in mouse mode 2.
  bool OldPushButtons = false;
};

// Reads a stream into content. Every count is checked against the bytes
// left: cells stop at the stream's end, missing fixed fields read as zero,
// and nothing is reserved beyond what the stream can hold.
TTableStreamRead ReadTableStream(std::span<const std::uint8_t> bytes, TTableLayout layout, TTableContent& content);

// The stream of the current version (330). At most kMaxTableCells cells are
// written.
std::vector<std::uint8_t> WriteTableStream(const TTableContent& content);
