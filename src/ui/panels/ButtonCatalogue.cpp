/*
 * Maps tool-button codes to ids and captions through one table whose position is the code number,
 * and converts between statements' pen types, pen kinds and a 64-colour palette. Lookups by code
 * check the number against the table's size first. Lookup by id scans the table in order and
 * ignores ASCII case. The table's order must match the code numbering, and IsDroppableButtonCode
 * relies on related codes lying in contiguous ranges.
 */
#include "ui/panels/ButtonCatalogue.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>

namespace {

using C = ToolButtonCode;

struct TCatalogueEntry {
  // An empty id never matches, because ButtonCodeOfId turns away an empty id before scanning.
  const char* Id;  // "" for none
  const char* Caption;
};

// By code, 0 to 78. The pen slots' captions are made from their number.
constexpr std::array<TCatalogueEntry, 79> kEntries{{
    {"rec", "記録ボタン"},
    {"dialog", "ダイアログボタン"},
    {"lupe", "虫眼鏡ボタン"},
    {"cutter", "はさみボタン"},
    {"pointer", "矢印ボタン"},
    {"eraser", "消しゴムボタン"},
    {"pen0", ""},
    {"pen1", ""},
    {"pen2", ""},
    {"pen3", ""},
    {"pen4", ""},
    {"pageup", "前ページボタン"},
    {"pageno", "ページ番号ボタン"},
    {"pagedown", "次ページボタン"},
    {"new", "新規・追加ダイアログ"},
    {"save", "上書き保存"},
    {"saveas", "別名保存"},
    {"exit", "終了"},
    {"folder", "開く"},
    {"mail", "送受信"},
    {"printer", "印刷"},
    {"config", "設定"},
    {"pagemode_tm", "白板背景"},
    {"pagemode_pc", "透明背景"},
    {"pagemode_file", "ファイル"},
    {"pagemode_camera", "カメラ"},
    {"normaldisp", "通常表示"},
    {"topmostdisp", "前面"},
    {"fulldisp", "全画面表示"},
    {"grid", "グリッド表示"},
    {"hint", "ヒント表示"},
    {"newboard", "新しいボード"},
    {"newfile", "ファイル読込"},
    {"paste", "貼り付け"},
    {"newcapture", "画面キャプチャー"},
    {"newtext", "テキスト部品作成"},
    {"newsound", "サウンド部品作成"},
    {"newtable", "表グラフ部品作成"},
    {"newrec", "記録部品作成"},
    {"newcamera", "カメラ画像の取り込み"},
    {"cutdrawdata", "描画を部品に変換"},
    {"cutimagedata", "背景を部品に変換"},
    {"cutpagedata", "ページを部品に変換"},
    {"delete", "部品を削除"},
    {"drawtofront", "前面に描画して削除"},
    {"drawtoback", "背景に描画して削除"},
    {"copy", "部品を複写"},
    {"put", "部品を配置"},
    {"draw", "子部品を描画"},
    {"copytonextpage", "次ページに複写"},
    {"deletefromallpage", "全ページから削除"},
    {"copytoallpage", "全ページに複写"},
    {"editobj", "テキスト等の編集"},
    {"color", "色の編集"},
    {"addhidepage", "隠すページを追加"},
    {"info", "情報ウィンドウを開く"},
    {"anim", "アニメーション設定"},
    {"movesw", "移動の有効・無効"},
    {"actionsw", "マウス操作有効・無効"},
    {"applymag", "１倍に適用"},
    {"saveobj", "部品を保存"},
    {"findobj", "部品を検索"},
    {"editconnctor", "コネクタ編集"},
    {"cleardraw", "前面を全てクリア"},
    {"clearimage", "背景を全てクリア"},
    {"exchangedrawandimage", "前面と背景を交換"},
    {"", "ひとつ前に戻す"},
    {"", "やり直す"},
    {"clearpage", "ページをクリア"},
    {"newpage", "新しいページ"},
    {"samepage", "同じページ"},
    {"deletepage", "ページを削除"},
    {"connecttonet", "共有(ネットワーク接続)"},
    {"sendpagetonet", "ページ番号送信"},
    {"help", "ヘルプ表示"},
    {"addqapage", "教材ページ作成"},
    {"hidetoolbtn", "道具ボタンを隠す"},
    {"clearundo", "Undoをクリア"},
    {"captureimage", "PC画面の取込み"},
}};

// A code is in the catalogue when its number is below the table's 79 entries.
bool InCatalogue(ToolButtonCode code) { return CodeNumber(code) < static_cast<std::int32_t>(kEntries.size()); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters are folded; other bytes, such as those of UTF-8, must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Statements' pen types 0-10 and the kinds they select.
constexpr std::array<TPenKind, 11> kKindOfType{
    TPenKind::Pen,       TPenKind::Marker,     TPenKind::Drop,   TPenKind::StraightMarker,
    TPenKind::StraightLine, TPenKind::HidingPen, TPenKind::SilhouettePen, TPenKind::FigurePen,
    TPenKind::Bucket,    TPenKind::TextPen,    TPenKind::SilhouettePen,
};

}  // namespace

bool IsDroppableButtonCode(ToolButtonCode code) {
  const int n = CodeNumber(code);
  // Four ranges of consecutive code numbers plus three single codes; reordering the codes changes
  // which buttons are offered.
  return (n >= CodeNumber(C::New) && n <= CodeNumber(C::Config)) ||
         (n >= CodeNumber(C::NewBoard) && n <= CodeNumber(C::NewRec)) ||
         (n >= CodeNumber(C::CutDrawData) && n <= CodeNumber(C::CutPageData)) ||
         (n >= CodeNumber(C::ClearDraw) && n <= CodeNumber(C::ExchangeDrawAndImage)) || code == C::ClearPage ||
         code == C::ClearUndo || code == C::AddQaPage;
}

ToolButtonCode ButtonCodeOfId(std::string_view id) {
  if (id.empty()) return ToolButtonCode::None;
  // The first entry whose id matches wins, and its position is the code.
  for (std::size_t code = 0; code < kEntries.size(); ++code)
    if (SameIgnoringCase(id, kEntries[code].Id)) return static_cast<ToolButtonCode>(code);
  return ToolButtonCode::None;
}

std::string ButtonIdOfCode(ToolButtonCode code) {
  return InCatalogue(code) ? kEntries[static_cast<std::size_t>(CodeNumber(code))].Id : "";
}

std::string ButtonCaption(ToolButtonCode code) {
  // Pen slots are handled before the table, whose captions for them are empty: Pen2 gives "ペン 2
  // ボタン".
  if (IsPenSlot(code))
    return "ペン " + std::to_string(CodeNumber(code) - CodeNumber(ToolButtonCode::Pen0)) + " ボタン";
  return InCatalogue(code) ? kEntries[static_cast<std::size_t>(CodeNumber(code))].Caption : "";
}

int ButtonIdCount() {
  // With the table as shown this is 77: its 79 entries less the two for undo and redo.
  return static_cast<int>(std::count_if(kEntries.begin(), kEntries.end(), [](const TCatalogueEntry& entry) {
    return entry.Id[0] != '\0';
  }));
}

std::int32_t LeadingInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  // The sign is consumed at most once, and only '-' makes the value negative.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{INT32_MAX} + 1);
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::int32_t PaletteColor(std::int32_t index) {
  const std::int32_t v = std::clamp(index, 0, 63);
  // For index 45: red is 45/8%4 = 1, green is 45%4 = 1, and blue is 45%8/4 = 1 plus 2 = 3, giving
  // 85, 85, 255, i.e. 0x5555FF.
  const std::int32_t red = v / 8 % 4, green = v % 4, blue = v % 8 / 4 + (v >= 32 ? 2 : 0);
  const auto level = [](std::int32_t l) { return l * 255 / 3; };
  return level(red) << 16 | level(green) << 8 | level(blue);
}

std::int32_t PaletteIndex(std::int32_t colour) {
  // Truncating, each channel maps 0-84 to 0, 85-169 to 1, 170-254 to 2 and 255 to 3.
  const auto level = [colour](int shift) { return ((colour >> shift) & 0xFF) * 3 / 255; };
  const std::int32_t red = level(16), green = level(8), blue = level(0);
  // This inverts PaletteColor: blue levels 0 and 1 go to bit 2, and levels 2 and 3 add 32 as well.
  // 0x5555FF gives 8 + 1 + (4 + 32) = 45.
  return red * 8 + green + (blue < 2 ? blue * 4 : (blue - 2) * 4 + 32);
}

bool PenKindOfScriptType(std::int32_t type, TPenKind& kind) {
  // The range check comes before indexing, so kind is left untouched on failure.
  if (type < 0 || type >= static_cast<std::int32_t>(kKindOfType.size())) return false;
  kind = kKindOfType[static_cast<std::size_t>(type)];
  return true;
}

std::int32_t ScriptTypeOfPenKind(std::uint8_t kind) {
  // The first type of each kind (the silhouette pen has two).
  for (std::size_t type = 0; type < kKindOfType.size(); ++type)
    if (KindNumber(kKindOfType[type]) == kind) return static_cast<std::int32_t>(type);
  return 0;
}

std::int32_t DefaultSizeOfPenKind(TPenKind kind) {
  // Any kind not listed here takes size 1.
  switch (kind) {
    case TPenKind::StraightLine:
    case TPenKind::StraightMarker: return 4;
    case TPenKind::HidingPen: return 7;
    case TPenKind::Bucket:
    case TPenKind::TextPen:
    case TPenKind::SilhouettePen: return 0;
    default: return 1;
  }
}
