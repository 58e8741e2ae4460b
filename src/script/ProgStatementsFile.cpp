// The statements of a whole board as one text file, edited with any text
// editor and read back into the parts its block headers name.

#include <cstdio>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Messages.h"
#include "core/TextRules.h"
#include "model/Obj.h"
#include "platform/Desktop.h"
#include "platform/Iconv.h"
#include "platform/PlainFileName.h"
#include "platform/SafeFile.h"
#include "script/Prog.h"
#include "script/Values.h"
#include "storage/FileM.h"

namespace {

// Its last character, "[", opens the path of a header; HeaderPath takes that position as the
// start.
constexpr std::string_view kBlockStart = "::::::::::\"[";
constexpr const char* kFilter = "ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt";
// A statements file is text a user edits: anything larger is no such file.
constexpr std::int64_t kMaxFileBytes = 64 << 20;

// Strips trailing spaces, tabs, CR and LF; an all-blank text gives "".
std::string TrimEnd(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == '\t'))
    --end;
  return text.substr(0, end);
}

// The source's lines ended by CR LF, whatever ended them in the source.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // A CR LF pair counts once, so existing CR LF is not doubled; a lone CR and a lone LF each
      // become CR LF.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

// One line per part, indented two spaces per level after the "::    " prefix, for level 2 four
// spaces, then its children in order.
void Outline(const TObj* part, int level, std::string& out) {
  out += "::    " + std::string(static_cast<std::size_t>(level) * 2, ' ') + part->Name + " (" +
         std::to_string(part->PageCount()) + "Page) " + part->GetKindName() + " " + std::to_string(part->Width) + "x" +
         std::to_string(part->Height) + "\r\n";
  for (const TObj* child : part->Children) Outline(child, level + 1, out);
}

// Header, source and one blank line for each part, depth-first in the order of Outline.
void Blocks(const TObj* part, std::string& out) {
  out += std::string(kBlockStart) + " " + part->GetPath() + " ]\"::::\r\n";
  // Trailing line ends are dropped, so exactly one blank line separates the blocks;
  // ApplyAllExpressions trims it off again on reading.
  const std::string source = TrimEnd(WithCrLf(part->Source));
  if (!source.empty()) out += source + "\r\n";
  out += "\r\n";
  for (const TObj* child : part->Children) Blocks(child, out);
}

// A line shorter than the prefix gives a shorter substring and so never matches.
bool IsBlockStart(std::string_view line) { return line.substr(0, kBlockStart.size()) == kBlockStart; }

// The path of a header line, none when the line is no header. A path may
// itself hold "]": it runs to the last "]" before the closing quote.
bool HeaderPath(std::string_view line, std::string& path) {
  if (!IsBlockStart(line)) return false;
  const std::size_t open = kBlockStart.size() - 1;
  const std::size_t quote = line.rfind('"');
  std::size_t close = std::string_view::npos;
  // For the line ::::::::::"[ a]b ]"::::, the last quote is the closing one, the "]" before it
  // closes the path, and the path is "a]b". Without a quote past "[", the first "]" closes it
  // instead.
  if (quote != std::string_view::npos && quote > open) close = line.rfind(']', quote);
  if (close == std::string_view::npos || close <= open) close = line.find(']', open);
  if (close == std::string_view::npos) return false;
  path = std::string(TrimText(line.substr(open + 1, close - open - 1)));
  return true;
}

// CR, LF and CR LF each end a line. Empty lines in the middle are kept, and a line end at the very
// end adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The text file of a board's statements the user picks, named after the
// board in its folder at first; nothing when the dialog is cancelled.
std::optional<std::string> AskStatementsFile(const TObj& root, TFileDialogKind kind, const std::string& title) {
  TFileDialogRequest request;
  request.kind = kind;
  request.title = title;
  request.filter = kFilter;
  request.defaultExtension = "txt";
  request.folder = root.GetBoardFolder();
  request.fileName = PlainFileName(root.Name) + ".txt";
  const TFileDialogAnswer answer = CurrentDesktop().RunFileDialog(request);
  // A refused dialog and an empty answer both count as cancelled; only the first path is used.
  if (!answer.accepted || answer.paths.empty()) return std::nullopt;
  return answer.paths.front();
}

}  // namespace

// A frame of colon lines around a stamp, notes and the outline of every part, then the blocks.
// Lines before the first header are ignored by ApplyAllExpressions.
std::string TProgF::FormatAllExpressions(const TObj* root, const struct tm& when) const {
  char stamp[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  std::snprintf(stamp, sizeof stamp, "%4d/%02d/%02d %2d:%02d:%02d", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                when.tm_hour, when.tm_min, when.tm_sec);
  const std::string colons(70, ':');
  std::string out = colons + "\r\n::\r\n::  関係式一覧  (" + stamp + ")\r\n::  \r\n" +
                    "::    読込み時は、一致する \"[ 部品名 ]\" の部品に読み込まれます。\r\n" +
                    "::    先頭が::の行は、読込み時に参照するため変更しないで下さい。\r\n::\r\n";
  Outline(root, 0, out);
  out += "::" + colons + "\r\n";
  Blocks(root, out);
  return out;
}

std::string TProgF::EncodeStatementsFile(const std::string& text) {
  bool lossless = true;
  std::string bytes = Utf8ToCp932(text, &lossless);
  // The system code page cannot hold every character a statement may carry:
  // such a file is written in UTF-8, marked so that it reads back as such.
  if (!lossless) return "\xEF\xBB\xBF" + text;
  return bytes;
}

// A UTF-8 mark is stripped and the rest used as is, a UTF-16 LE mark selects that encoding, and
// any other file is read as Shift_JIS.
std::string TProgF::DecodeStatementsFile(const std::string& bytes) {
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
    return ConvertToUtf8(TTextEncoding::Utf16Le, bytes.data() + 2, bytes.size() - 2);
  return ConvertToUtf8(TTextEncoding::ShiftJis, bytes.data(), bytes.size());
}

// A block runs from its header to the next header or the end of the text, and the text's last line
// belongs to it. The lines of a header whose path no part matches are skipped.
void TProgF::ApplyAllExpressions(TObj* part, const std::string& text) {
  // Paths in headers are resolved from the root, whichever part was given.
  TObj* root = part->Root ? part->Root : part;
  const std::vector<std::string> lines = SplitLines(text);
  TObjRef current;
  bool inBlock = false;
  std::string collected;
  const auto endBlock = [&] {
    inBlock = false;
    TObj* target = current.Get();
    current = TObjRef();
    if (!target) return;
    std::string source = TrimEnd(collected);
    // A part without statements stays without them.
    if (!source.empty()) source += "\r\n";
    // Only a changed source is compiled again, but every applied block is flagged.
    if (source != target->Source) {
      target->Source = source;
      TObjRef alive = target;
      CompilePart(target, true);
      // The compile may free the target.
      if (!alive) return;
    }
    target->SetChangeFlags(static_cast<std::uint8_t>(target->ChangeFlags | 0x10));
  };
  bool anyHeader = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool last = i + 1 == lines.size();
    if (inBlock) {
      const bool header = IsBlockStart(line);
      if (!header) collected += line + "\r\n";
      // The last line is collected first, and then the block closes.
      if (!header && !last) continue;
      endBlock();
      if (!header) continue;
    }
    std::string path;
    if (!HeaderPath(line, path)) continue;
    anyHeader = true;
    if (last) continue;  // a block with no line after its header is never applied
    if (TObj* found = root->FindByPath(path)) {
      current = found;
      inBlock = true;
      collected.clear();
    }
  }
  // A text without any header changes no part, yet the part passed in is still flagged.
  if (!anyHeader) part->SetChangeFlags(static_cast<std::uint8_t>(part->ChangeFlags | 0x10));
}

// Accepts "@@name" (no owner), "@owner@name", "owner@name" and plain "name". The owner must equal
// the entry's text exactly, and the trimmed name is compared ignoring case. For "@A@x" the owner
// is "A" and the name "x". The result is a variable-list index (twice the position), or -1 when
// nothing matches.
int TProgF::FindVariableByReference(const TObj* part, const std::string& text) const {
  if (!part || text.empty() || part->Variables.empty()) return -1;
  std::string owner, name;
  if (text.size() >= 2 && text[0] == '@' && text[1] == '@') {
    name = text.substr(2);
  } else if (text[0] == '@') {
    const std::size_t second = text.find('@', 1);
    // A lone "@", or "@name" without a second "@", names nothing.
    if (text.size() == 1 || second == std::string::npos) return -1;
    owner = text.substr(1, second - 1);
    name = text.substr(second + 1);
  } else if (const std::size_t at = text.find('@'); at != std::string::npos) {
    owner = text.substr(0, at);
    name = text.substr(at + 1);
  } else {
    name = text;
  }
  const std::string wanted(TrimText(name));
  for (std::size_t i = 0; i < part->Variables.size(); ++i) {
    const TVariableEntry& entry = part->Variables[i];
    if (!(entry.Key & kKeyNamed) || KeyAttributeId(entry.Key) != 0) continue;
    if (entry.Text == owner && SameTextIgnoringCase(entry.Name, wanted)) return static_cast<int>(i * 2);
  }
  return -1;
}

void TProgF::SaveAllExpressions(TObj* part) {
  TObj* root = part->Root ? part->Root : part;
  const std::optional<std::string> picked = AskStatementsFile(*root, TFileDialogKind::Save, "全関係式の保存 - " + root->Name);
  if (!picked) return;
  const std::string& file = *picked;
  const std::time_t now = std::time(nullptr);
  struct tm when {};
  // The stamp uses local time.
  localtime_r(&now, &when);
  const std::string bytes = EncodeStatementsFile(FormatAllExpressions(root, when));
  if (!WriteFileSafely(file, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))) {
    ShowErrorMessage("ﾌｧｲﾙ " + file + " が開けません。");
    return;
  }
  // Once written, the file is queued to be opened, provided FileM is set.
  if (FileM) FileM->QueueFileLaunch(file, "");
}

void TProgF::LoadAllExpressions(TObj* part) {
  const TObj* root = part->Root ? part->Root : part;
  const std::optional<std::string> picked = AskStatementsFile(*root, TFileDialogKind::Open, "関係式の読込み");
  if (!picked) return;
  const std::string& file = *picked;
  std::vector<std::uint8_t> bytes;
  // Reading fails for files over kMaxFileBytes as well as for ones that cannot be read.
  if (!ReadWholeFile(file, bytes, kMaxFileBytes)) {
    ShowErrorMessage("ﾌｧｲﾙ " + file + " が開けません。");
    return;
  }
  ApplyAllExpressions(part, DecodeStatementsFile(std::string(bytes.begin(), bytes.end())));
}
