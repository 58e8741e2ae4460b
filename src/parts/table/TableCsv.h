#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Table data as CSV text: the lines of fields a text holds, and the text of
// the cells.

// The most lines a table's stream can count.
inline constexpr std::size_t kMaxCsvLines = 65535;

enum class TCsvSeparators {
  Commas,           // blanks are characters of the fields
  CommasAndBlanks,  // a blank outside quotes also ends a field that is not empty
};

struct TCsvLines {
  // The fields of each line; a last field that is blank is left out.
  std::vector<std::vector<std::string>> Lines;
  // The field count of the widest line (commas plus one).
  std::int32_t Columns = 1;
  // The text held more than kMaxCsvLines lines; the rest was not read.
  bool Cut = false;
};

// Lines end at CR, LF or CR LF outside quotes; a line break inside quotes
// belongs to the field. Two double quotes give one; a single one switches
// the quoted state. A text without lines is one empty line.
TCsvLines ParseCsv(std::string_view text, TCsvSeparators separators);

// The text of a CSV file: UTF-8 or UTF-16 as its byte-order mark says, else
// the system code page.
std::string DecodeCsvBytes(std::span<const std::uint8_t> bytes);

// The field for a cell: trailing blanks and control characters removed; a
// text holding a double quote, a comma or a line break is quoted, its double
// quotes doubled.
std::string CsvField(std::string_view cell);

// The bytes of a CSV file for the text: the system code page when it holds
// every character, else UTF-8 behind its byte-order mark.
std::vector<std::uint8_t> EncodeCsvText(const std::string& text);
