/*
 * Turns an executable part into a launcher for a path. ResolveTarget picks the target: the
 * clipboard's text for an empty path, the rest of a "*"-prefixed path, the address inside a ".url"
 * file, a shortcut's target and arguments, or else the path itself. LauncherScript writes that
 * target into the part's script, and CreateExePartForFile adds the "OPEN" page, page times and
 * click mode. AddLabel puts a wrapped text label under the part. StorePicture writes the 64 x 64
 * picture, taken from the file's icon or, without a file, from the share icon.
 */
#include "parts/ExeLauncher.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/CursorDM.h"
#include "core/Effect.h"
#include "core/Img.h"
#include "core/TextRules.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/TextObjData.h"
#include "platform/Desktop.h"
#include "platform/ShortcutFile.h"
#include "platform/Utf8.h"
#include "storage/ImgRawStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

constexpr int kLauncherSide = 64;
constexpr int kIconSide = 32;
constexpr int kShareIconLink = 30;
constexpr std::uint32_t kIconClear = 0x03FFFFFFu;
constexpr std::uint32_t kShareIconBackground = 0x00FFFFFFu;
constexpr std::size_t kUrlBytes = 8192;
constexpr int kLabelFontSize = 15;
constexpr int kLabelMaxWidth = 320;
constexpr int kLabelAttempts = 10;
constexpr int kClickPlaysPages = 3;
constexpr int kOpenPageMs = 200;
constexpr char kLabelName[] = "Label";
constexpr char kUnknownTargetMemo[] = "対象が不明のためｸﾘｯｸしても開きません。";

constexpr char kScriptHead[] =
    "//\r\n"
    "// 実行部品は、ページ番号が０以外の場合に\r\n"
    "// _CommandLine$変数のﾌｧｲﾙを開きます。\r\n"
    "// 最初に現在のﾌｫﾙﾀﾞ内のﾌｧｲﾙやﾌｫﾙﾀﾞを検索します。\r\n"
    "//\r\n";

// After the last "/" or "\": the file name of a path of either system.
std::string NamePart(const std::string& path) {
  // Searching for both separators handles Windows and POSIX paths; a path without one comes back
  // whole, and one ending in a separator gives an empty name.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& tail) {
  // The size test comes first so that substr never starts before the text.
  return text.size() >= tail.size() && SameTextIgnoringCase(std::string_view(text).substr(text.size() - tail.size()), tail);
}

// A quoted path loses its opening quote and the next one.
std::string Unquote(std::string text) {
  // Text that is unquoted or a single character comes back unchanged; otherwise the first quote
  // after the opening one is removed wherever it is, so "\"a b\" c" becomes "a b c".
  if (text.size() <= 1 || text[0] != '"') return text;
  text.erase(0, 1);
  if (const std::size_t next = text.find('"'); next != std::string::npos) text.erase(next, 1);
  return text;
}

bool PathExists(const std::string& path) {
  // The error_code overload makes an unreadable path count as missing instead of throwing.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// At most the first count bytes of the file.
std::string ReadFilePrefix(const std::string& path, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  // A short file sets the stream's fail state, so the string is cut to gcount; a file that cannot
  // be opened gives an empty string.
  bytes.resize(in ? count : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

std::string ClipboardText() {
  std::string bytes;
  // A failed clipboard read gives an empty target, which CreateExePartForFile reports in the memo.
  if (!CurrentDesktop().ReadClipboard("text/plain", bytes)) return {};
  return bytes;
}

struct TLaunchTarget {
  std::string Target;
  std::string Arguments;
  bool HasFile = false;
};

// Only the ".url" and shortcut branches set HasFile; with it false, no label is taken from the
// path and the share icon is drawn instead of a file icon.
TLaunchTarget ResolveTarget(const std::string& path) {
  if (path.empty()) return {ClipboardText(), {}, false};
  if (path[0] == '*') return {path.substr(1), {}, false};
  if (EndsWithIgnoringCase(path, ".url")) {
    return {ReadInternetShortcutTarget(ReadFilePrefix(path, kUrlBytes)), {}, true};
  }
  TShortcutFile shortcut;
  ReadShortcutFile(shortcut, path);
  // A file that is not a shortcut leaves shortcut.Path empty, so the path itself becomes the
  // target.
  const std::string target = shortcut.Path.empty() ? path : shortcut.Path;
  return {Unquote(target), Unquote(shortcut.Arguments), true};
}

std::string LauncherScript(const TLaunchTarget& target) {
  // The target is escaped once and used in two script lines.
  const std::string escaped = EscapeText(target.Target);
  std::string script = kScriptHead;
  script += "_CommandLine$ = \"" + escaped + "\";\r\n";
  script += "@T = \"" + escaped + "\"; // ﾃｷｽﾄCopy用\r\n";
  script += "_CommandArg$ = \"" + EscapeText(target.Arguments) + "\";\r\n";
  script += "@R=(@P<1)?255:128;\r\n";
  return script;
}

void SetLabelText(TObj* label, const std::string& text) {
  if (auto* data = label->GetTypeData<TTextObjData>()) {
    data->SetText(text, kLabelFontSize, nullptr);
    data->ApplyPendingText(nullptr);
  }
}

void StoreLabelEffect(TObj* label) {
  TEffect effect;
  effect.FrameOn = true;
  effect.FrameOuterWidth = 2;
  effect.FrameInnerWidth = 1;
  effect.FrameColorSet = true;
  effect.FrameColor = 0xFFFFFFFFu;
  if (TPFile* file = label->GetPFile()) {
    TVFile stream(file, label->GetPath() + "!Effect");
    effect.Save(stream);
  }
}

void AddLabel(TObj* part, const std::string& text) {
  auto* label = new TObj(part, kLabelName, kKindText, part->CurPage);
  label->MouseFlags = 0;
  StoreLabelEffect(label);
  // Tries 1 to 10 lines and keeps the first text narrower than 320 pixels; if none is narrow
  // enough, the 10-line text stays.
  for (int attempt = 0; attempt < kLabelAttempts; ++attempt) {
    SetLabelText(label, BreakLabelText(text, attempt + 1));
    if (label->Width < kLabelMaxWidth) break;
  }
  label->Memo = part->Memo;
  // Sets the label's centre half a label plus half a part from the part's centre: a 20-high label
  // under a 64-high part gets y = -10 - 32 = -42.
  label->SetY(-(label->Height / 2) - (part->Height / 2));
  label->PlaceOnAllPages();
}

void WritePicture(TExeObjData& data, TImg& picture) {
  if (!data.PictureStream) return;
  // The area is the whole picture, so all of it is written raw.
  picture.Area = picture.Bounds;
  data.PictureStream->Clear();
  WriteRawArea(picture, data.PictureStream.get(), false);
  data.FreeDrawCache();
  data.FreeEditImage();
}

void StorePicture(TExeObjData& data, const std::string& path) {
  TImg picture(CentredBox(kLauncherSide, kLauncherSide));
  if (!picture.HasPixels()) return;
  // Targets without a file, and paths that do not exist, get the share icon on
  // kShareIconBackground.
  if (path.empty() || !PathExists(path)) {
    picture.Fill(kShareIconBackground);
    if (CursorDM) CursorDM->CopyShareIcon2x(kShareIconLink, picture);
    WritePicture(data, picture);
    return;
  }
  TImg icon(kIconSide, kIconSide);
  // If the desktop gives no icon, or one that is not 32 x 32, the stored picture stays as it was.
  if (!CurrentDesktop().FileIcon(path, icon) || icon.Width != kIconSide || icon.Height != kIconSide) return;
  DoubleLauncherIcon(icon, picture);
  WritePicture(data, picture);
}

}  // namespace

void DoubleLauncherIcon(const TImg& icon, TImg& picture) {
  if (!icon.HasPixels() || !picture.HasPixels()) return;
  // The side is limited so that neither image is overrun; a 32 x 32 icon into a 64 x 64 picture
  // gives 32.
  const std::int32_t side = std::min({icon.Width, icon.Height, picture.Width / 2, picture.Height / 2});
  for (std::int32_t y = 0; y < side; ++y) {
    for (std::int32_t x = 0; x < side; ++x) {
      const std::uint32_t pixel = icon.Pixels[std::int64_t{y} * icon.Width + x];
      // Only a zero alpha counts as transparent; every other alpha becomes fully opaque.
      const std::uint32_t shown = (pixel >> 24) == 0 ? kIconClear : pixel | 0xFF000000u;
      for (int dy = 0; dy < 2; ++dy) {
        std::uint32_t* row = picture.Pixels + std::int64_t{2 * y + dy} * picture.Width + 2 * x;
        row[0] = shown;
        row[1] = shown;
      }
    }
  }
}

std::string BreakLabelText(const std::string& text, int lines) {
  std::u32string characters = Utf8ToCodePoints(text);
  const std::size_t step = lines > 0 ? characters.size() / static_cast<std::size_t>(lines) : 0;
  // Breaks are inserted from the last to the first so that earlier insertions do not move later
  // positions. With 9 characters and 3 lines, step is 3: CR LF goes in at index 5 and then at 2,
  // giving "ab", "cde", "fghi". With lines of 0 or 1 the loop does not run.
  for (int n = lines - 1; n >= 1; --n) {
    // Position 0 (a text shorter than its lines) inserts at the start.
    const std::size_t position = step * static_cast<std::size_t>(n);
    characters.insert(position > 0 ? position - 1 : 0, U"\r\n");
  }
  return CodePointsToUtf8(characters);
}

void CreateExePartForFile(TExeObjData& data, const std::string& path, const std::string& label) {
  TObj* part = data.Part;
  // The part is resized only when it is not already 64 x 64.
  if (part->Width != kLauncherSide || part->Height != kLauncherSide) part->SetSize(kLauncherSide, kLauncherSide, nullptr);
  const TLaunchTarget target = ResolveTarget(path);
  // file is empty for clipboard and "*" targets, so they get no name label and the share icon.
  const std::string file = target.HasFile ? path : std::string();
  part->Source = LauncherScript(target);
  part->Memo = target.Target.empty() ? std::string(kUnknownTargetMemo)
                   : "ｸﾘｯｸで\"" + NamePart(target.Target) + "\"を開きます。";
  // The "OPEN" page is appended after the last page, and the page ids are rebuilt for the new
  // count.
  part->InsertPage(part->PageCount(), "OPEN", -1);
  part->RebuildPageIds();
  part->MouseModes = kClickPlaysPages;
  part->SetRepeatCount(1);
  part->SetPageTime(0, -1);
  part->SetPageTime(1, kOpenPageMs);
  // With an empty label and no file, text is empty and no label is added.
  const std::string text = label.empty() ? NamePart(file) : label;
  if (!text.empty()) AddLabel(part, text);
  StorePicture(data, file);
}
