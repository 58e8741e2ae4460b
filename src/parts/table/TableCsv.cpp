/*
 * Reads and writes a table as CSV text. DecodeCsvBytes turns file bytes into UTF-8 by the leading
 * mark, by UTF-8 validity, or through the system code page, and TCsvReader splits that text into
 * lines of fields. LoadCsv takes a file, or inline text after a leading '*', while LoadCsvText
 * treats blanks as separators too. Both hand their lines to TakeCsv, which sizes the table, fills
 * it, applies the font and proportions, and saves. SaveCsv joins the cells back with CsvField and
 * writes them through EncodeCsvText.
 */
#include "parts/table/TableCsv.h"

#include <algorithm>

#include "core/Messages.h"
#include "model/Obj.h"
#include "parts/table/TableObjData.h"
#include "parts/table/TableText.h"
#include "platform/Iconv.h"
#include "platform/SafeFile.h"
#include "platform/Utf8.h"
#include "script/Values.h"

namespace {

// This mark is put in front of UTF-8 output by EncodeCsvText.
constexpr std::uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
// Larger files are not read as tables.
constexpr std::int64_t kMaxCsvFile = std::int64_t{1} << 30;

// Input shorter than the mark never matches.
bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
  return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

// Tells the lead byte of a two-byte character, whose following byte belongs to it.
bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The system code page's text in UTF-8. Spreadsheets write mostly digits and
// commas: runs of ASCII, which reads the same in both, are copied, and only
// the characters between them go through the converter.
std::string SystemCodePageToUtf8(const char* data, std::size_t size) {
  std::string text;
  text.reserve(size);
  std::size_t i = 0;
  while (i < size) {
    const std::size_t start = i;
    while (i < size && static_cast<unsigned char>(data[i]) < 0x80) ++i;
    text.append(data + start, i - start);
    const std::size_t other = i;
    // A lead byte takes the next byte with it, whatever it is, as the
    // converter would.
    while (i < size && static_cast<unsigned char>(data[i]) >= 0x80)
      i += IsCp932Lead(static_cast<unsigned char>(data[i])) && i + 1 < size ? 2 : 1;
    // Each run of non-ASCII bytes is converted in one call.
    if (i > other) text += ConvertToUtf8(TTextEncoding::ShiftJis, data + other, i - other);
  }
  return text;
}

class TCsvReader {
 public:
  TCsvReader(TCsvSeparators separators) : Blanks(separators == TCsvSeparators::CommasAndBlanks) {}

  // Read is meant for one call per reader: Result is moved out on return.
  TCsvLines Read(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      // Started marks a line that has characters, so a last line without a line break is still
      // ended after the loop.
      Started = true;
      if ((c == '\r' || c == '\n') && !Quoted) {
        // When kMaxCsvLines lines are already stored and another would end, the text is marked cut
        // and the pending line is dropped.
        if (Result.Lines.size() == kMaxCsvLines) {
          Result.Cut = true;
          return std::move(Result);
        }
        EndLine();
        // CR LF counts as one line break.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        continue;
      }
      if (c == '"') {
        // Two double quotes give one literal quote, inside or outside quotes. A single one only
        // switches quoting, so a"b"c reads as abc.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          Field += '"';
          ++i;
        } else {
          Quoted = !Quoted;
        }
      } else if (c == ',' && !Quoted) {
        EndField();
      } else if (c == ' ' && Blanks && !Quoted) {
        // Leading and repeated blanks add no empty fields.
        if (!Field.empty()) EndField();
      } else {
        Field += c;
      }
    }
    if (Started) {
      if (Result.Lines.size() == kMaxCsvLines) {
        Result.Cut = true;
        return std::move(Result);
      }
      EndLine();
    }
    // Empty text still yields one line with no fields.
    if (Result.Lines.empty()) Result.Lines.emplace_back();
    return std::move(Result);
  }

 private:
  void EndField() {
    // Empty fields between separators are kept.
    Line.push_back(std::move(Field));
    Field.clear();
    // Count counts the separators of the line plus one, including a blank last field that EndLine
    // leaves out. For example, "a,b," stores two fields but gives 3 columns.
    ++Count;
  }
  void EndLine() {
    if (!TrimText(Field).empty()) Line.push_back(std::move(Field));
    Field.clear();
    Result.Lines.push_back(std::move(Line));
    Line.clear();
    Result.Columns = std::max(Result.Columns, Count);
    Count = 1;
    Started = false;
  }

  const bool Blanks;
  TCsvLines Result;
  std::vector<std::string> Line;
  std::string Field;
  std::int32_t Count = 1;
  bool Quoted = false;
  bool Started = false;
};

}  // namespace

TCsvLines ParseCsv(std::string_view text, TCsvSeparators separators) { return TCsvReader(separators).Read(text); }

std::string DecodeCsvBytes(std::span<const std::uint8_t> bytes) {
  const char* data = reinterpret_cast<const char*>(bytes.data());
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return std::string(data + 3, bytes.size() - 3);
  if (StartsWith(bytes, {0xFF, 0xFE})) return ConvertToUtf8(TTextEncoding::Utf16Le, data + 2, bytes.size() - 2);
  // The byte pairs are swapped before being converted as UTF-16LE. An odd last byte stays where it
  // is.
  if (StartsWith(bytes, {0xFE, 0xFF})) {
    std::string swapped(data + 2, bytes.size() - 2);
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    return ConvertToUtf8(TTextEncoding::Utf16Le, swapped.data(), swapped.size());
  }
  // Without a mark: a file that is UTF-8 throughout is taken as such, as
  // spreadsheets on this desktop write it; Japanese text in the board's code
  // page is practically never valid UTF-8.
  const std::string_view text(data, bytes.size());
  // Text without a mark that is valid UTF-8 is taken as is. Anything else goes through the system
  // code page.
  if (IsValidUtf8(text)) return std::string(text);
  return SystemCodePageToUtf8(data, bytes.size());
}

std::string CsvField(std::string_view cell) {
  const std::string_view text = TrimTrailingBlanks(cell);
  // The text is quoted only when it holds a quote, a comma or a line break. For example, a"b
  // becomes "a""b".
  if (text.find_first_of("\",\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

std::vector<std::uint8_t> EncodeCsvText(const std::string& text) {
  bool lossless = true;
  const std::string local = Utf8ToCp932(text, &lossless);
  // The code page is used when it holds every character. Otherwise the mark and the UTF-8 text are
  // written.
  if (lossless) return std::vector<std::uint8_t>(local.begin(), local.end());
  std::vector<std::uint8_t> bytes(std::begin(kUtf8Mark), std::end(kUtf8Mark));
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

void TTableObjData::LoadCsv(const std::string& name, std::int32_t fontSize, std::int32_t fontColor,
                            const std::string& fontName) {
  // Any cell edit is ended before the cells are replaced.
  EndCellEdit(false);
  std::string text;
  if (!name.empty() && name.front() == '*') {
    text = name.substr(1);
  } else {
    std::vector<std::uint8_t> bytes;
    // A file that cannot be read shows an error and loads empty text, which is one empty line.
    if (ReadWholeFile(name, bytes, kMaxCsvFile))
      text = DecodeCsvBytes(bytes);
    else
      ShowErrorMessage("ﾌｧｲﾙ " + name + " が開けません。\r空のﾃﾞｰﾀとして読み込みます。");
  }
  TCsvLines csv = ParseCsv(text, TCsvSeparators::Commas);
  if (csv.Cut) {
    const std::string what = name.empty() || name.front() == '*' ? "ﾃﾞｰﾀ" : "ﾌｧｲﾙ " + name + " ";
    ShowErrorMessage(what + "は" + std::to_string(kMaxCsvLines) + "行を超えています。\r" +
                     std::to_string(kMaxCsvLines) + "行まで読み込みます。");
  }
  TakeCsv(std::move(csv), fontSize, fontColor, fontName);
}

void TTableObjData::LoadCsvText(const std::string& text, std::int32_t fontSize, std::int32_t fontColor,
                                const std::string& fontName) {
  EndCellEdit(false);
  TCsvLines csv = ParseCsv(text, TCsvSeparators::CommasAndBlanks);
  if (csv.Cut)
    ShowErrorMessage("ﾃﾞｰﾀは" + std::to_string(kMaxCsvLines) + "行を超えています。\r" + std::to_string(kMaxCsvLines) +
                     "行まで読み込みます。");
  TakeCsv(std::move(csv), fontSize, fontColor, fontName);
}

void TTableObjData::TakeCsv(TCsvLines csv, std::int32_t fontSize, std::int32_t fontColor,
                            const std::string& fontName) {
  // Each call that can run other code is followed by a check of this reference, and the work stops
  // once it is empty.
  const TObjRef self = Part;
  const auto lines = static_cast<std::int32_t>(csv.Lines.size());
  SetTableSize(csv.Columns, lines, false);
  if (!self) return;
  FillCells(std::move(csv.Lines));
  if (!self) return;
  // A font size of 0 keeps the current font settings.
  if (fontSize != 0) {
    Settings.fontsize = static_cast<float>(fontSize);
    Settings.fontcolor = static_cast<std::uint32_t>(fontColor);
    Settings.fontname = FitFieldText(fontName, 64, TFieldText::SystemCodePage);
  }
  // The width is four times the height per column over the row count. For example, height 100, 3
  // columns and 10 rows give 120, held between 1 and INT32_MAX.
  const std::int64_t width = std::int64_t{Part->Height} * ColCount * 4 / RowCount;
  Part->SetSize(static_cast<std::int32_t>(std::clamp<std::int64_t>(width, 1, INT32_MAX)), Part->Height, nullptr);
  if (!self) return;
  Settings.framelinewidth = Settings.axislinewidth = Settings.hlinewidth = Settings.vlinewidth = 2;
  Save(true);
}

std::string TTableObjData::SaveCsv(const std::string& fileName) {
  const TObjRef self = Part;
  // A pending edit is committed first, so its text is in the saved cells.
  EndCellEdit(true);
  if (!self) return {};
  std::string text;
  for (std::int32_t r = 0; r < RowCount; ++r) {
    for (std::int32_t c = 0; c < ColCount; ++c) {
      if (c > 0) text += ',';
      text += CsvField(GetCellText(c, r));
    }
    text += "\r\n";
  }
  // An empty file name only returns the text. A failed write shows an error, but the text is still
  // returned.
  if (!fileName.empty() && !WriteFileSafely(fileName, EncodeCsvText(text)))
    ShowErrorMessage("ﾌｧｲﾙを書き込みﾓｰﾄﾞで開けません。\r\r" + fileName + "\r");
  return text;
}
