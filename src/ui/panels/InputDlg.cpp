/*
 * Drives the input dialog's panels. FormShow fills the chosen mode's fields from the board on
 * screen. Each handler reads the edit texts, stores its result in the dialog's fields and sets
 * CloseRequested for the view. The size edits are read by their leading integer, saturated to 32
 * bits, while the page edits must be whole numbers and fall back to 0. A remembered password is
 * written only as the code MakeMachinePasswordCode returns. The slide show's choice goes to the
 * window's settings before a command is posted to the engine.
 */
#include "ui/panels/InputDlg.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <span>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "core/SmallServices.h"
#include "model/Obj.h"
#include "platform/Iconv.h"
#include "platform/SafeFile.h"
#include "script/CommandCode.h"
#include "script/CommandPosters.h"

namespace {

// The heights the size list offers, each with the width that keeps the
// board's proportions.
constexpr int kListHeights[] = {120, 240, 480, 540, 600, 1080};
// The size list's first items: the board's size, twice and half the edits.
constexpr int kBoardSizeItem = 0;
// Items after kHalfItem are the kListHeights entries in order, so index 3 is the 120 item.
constexpr int kDoubleItem = 1;
constexpr int kHalfItem = 2;
// The slide-show setting's bit for "not full screen".
constexpr std::int32_t kWindowedSlideShow = 0x10000;

// Saturates instead of wrapping, so a doubled 2147483647 stays 2147483647.
std::int32_t ClampToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The integer at the start of a text (an optional sign and digits); 0 when
// it starts with none.
std::int64_t LeadingInteger(const std::string& text) {
  std::size_t i = 0;
  // The sign is noted before it is skipped: "-12ab" gives -12, "+7" gives 7, and "abc" gives 0.
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Past the 32-bit range the value only clamps.
    if (v > std::numeric_limits<std::int32_t>::max()) v = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  }
  return negative ? -v : v;
}

// A whole text as a number; 0 when it is not one.
std::int32_t NumberOr0(const std::string& text) {
  std::int32_t v = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars rejects a leading '+', so it is skipped first. The rest must then parse completely:
  // "12" gives 12, while "12a", "+" and any value beyond int32 give 0.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, v);
  return error == std::errc() && end == last && first != last ? v : 0;
}

// Null when the data module is absent; FormShow then falls back to a 1x1 board and page 0.
TObj* ShownBoard() { return TmExeDM ? TmExeDM->BoardPart : nullptr; }

}  // namespace

// Built once on first call and shared by every dialog; SlideShowOKBtnClick clamps the chosen index
// into its size.
const std::vector<std::string>& TInputDlgF::PageTimeItems() {
  static const std::vector<std::string> items{
      "ﾏｳｽの左右ボタン操作でスライドショー", "ページごとの時間でスライドショー", "0.5秒でスライドショー",
      "1秒でスライドショー",                 "1.5秒でスライドショー",             "2秒でスライドショー",
      "2.5秒でスライドショー",               "3秒でスライドショー",               "3.5秒でスライドショー",
      "4秒でスライドショー",                 "4.5秒でスライドショー",             "5秒でスライドショー"};
  return items;
}

void TInputDlgF::FormShow() {
  CloseRequested = false;
  const TObj* board = ShownBoard();
  // Sizes are kept at least 1, so the size list's BoardWidth * h / BoardHeight never divides by
  // zero.
  BoardWidth = board ? std::max(board->Width, 1) : 1;
  BoardHeight = board ? std::max(board->Height, 1) : 1;
  switch (Mode) {
    case TInputMode::Password:
    case TInputMode::PasswordNoSave:
      // Only Password mode shows the remember box, and it starts checked.
      SavePasswordVisible = SavePasswordChecked = Mode == TInputMode::Password;
      PasswordText.clear();
      PasswordOkEnabled = false;
      MachineName = ComputerName();
      break;
    case TInputMode::ImageSize:
      SizeItems = {"x1", "x2", "x1/2"};
      for (int h : kListHeights)
        SizeItems.push_back(std::to_string(std::int64_t{BoardWidth} * h / BoardHeight) + "x" + std::to_string(h));
      break;
    case TInputMode::PageRanges: {
      // Every range starts at the current page, and the shuffle runs to the last page, n - 1.
      const int c = board ? board->CurPage : 0;
      const int n = board ? board->PageCount() : 1;
      MoveStart = MoveEnd = std::to_string(c);
      MoveTo = "0";
      ShuffleStart = std::to_string(c);
      ShuffleEnd = std::to_string(n - 1);
      ShuffleInterval = "1";
      SaveStart = SaveEnd = DeleteStart = DeleteEnd = std::to_string(c);
      break;
    }
    case TInputMode::SlideShow:
      PageTimeIndex = 0;
      FullScreen = false;
      break;
    case TInputMode::Value: break;
  }
  // Accepted is cleared for every mode, so closing without OK reads as cancelled.
  Accepted = false;
}

// ---- Password ----

void TInputDlgF::MaskEdit1Change(const std::string& text) {
  PasswordText = text;
  // OK is enabled only while the entry equals ExpectedPassword exactly.
  PasswordOkEnabled = PasswordText == ExpectedPassword;
}

bool TInputDlgF::MaskEdit1KeyPress() {
  // Enter is refused while the entry does not match, and the dialog stays open.
  if (!PasswordOkEnabled) return false;
  PasswordOkBtnClick();
  return true;
}

void TInputDlgF::PasswordOkBtnClick() {
  Accepted = true;
  // A wrong password still sets Accepted. It clears the entry, which also disables OK, and keeps
  // the dialog open.
  if (PasswordText != ExpectedPassword) {
    MaskEdit1Change("");
    return;
  }
  PasswordCorrect = true;
  // The file is written only when the remember box is both shown (mode 1) and checked.
  if (SavePasswordVisible && SavePasswordChecked) RememberPassword();
  Close();
}

void TInputDlgF::RememberPassword() {
  const std::string text = PasswordFileText(ExpectedPassword, MachineName);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // An empty PasswordFile is treated like a failed write, so the user is warned in both cases.
  if (PasswordFile.empty() || !WriteFileSafely(PasswordFile, std::span(bytes, text.size())))
    ShowWarningMessage("ﾃｷｽﾄﾌｧｲﾙへの保存が出来ません。\n" + PasswordFile + "\n\n" + "ﾊﾟｽﾜｰﾄﾞの保存は行われませんでした。");
}

void TInputDlgF::CancleBtnClick() { Close(); }

// ---- Image size ----

void TInputDlgF::SizeSelectCBoxClick(int index) {
  // Double and half act on what the edits hold now. A non-number there reads as 0 and becomes 1
  // after the clamp below.
  std::int64_t w = LeadingInteger(SizeWidthText), h = LeadingInteger(SizeHeightText);
  if (index == kBoardSizeItem) {
    w = BoardWidth;
    h = BoardHeight;
  } else if (index == kDoubleItem) {
    w *= 2;
    h *= 2;
  } else if (index == kHalfItem) {
    w /= 2;
    h /= 2;
  } else if (index > kHalfItem && static_cast<std::size_t>(index) < SizeItems.size()) {
    const std::string& item = SizeItems[static_cast<std::size_t>(index)];
    const std::size_t x = item.find('x');
    w = LeadingInteger(item.substr(0, x));
    h = x == std::string::npos ? 0 : LeadingInteger(item.substr(x + 1));
  }
  // Each side is saturated to int32 and then raised to at least 1, so halving 1 still gives 1.
  SizeWidthText = std::to_string(std::max<std::int32_t>(ClampToInt32(w), 1));
  SizeHeightText = std::to_string(std::max<std::int32_t>(ClampToInt32(h), 1));
}

void TInputDlgF::SizeOKBtnClick() {
  Accepted = true;
  Close();
}

// Typed text is not raised to 1 here, so these can return 0 or negative values.
std::int32_t TInputDlgF::SizeWidth() const { return ClampToInt32(LeadingInteger(SizeWidthText)); }
std::int32_t TInputDlgF::SizeHeight() const { return ClampToInt32(LeadingInteger(SizeHeightText)); }

// ---- Page ranges ----

void TInputDlgF::ChoosePageRange(TPageRangeAction action, const std::string& start, const std::string& end) {
  // RangeTarget is set by the caller beforehand; delete and save leave its earlier value.
  PageAction = action;
  RangeStart = NumberOr0(start);
  RangeEnd = NumberOr0(end);
  Close();
}

void TInputDlgF::MovePageBtnClick() {
  // The target is read before ChoosePageRange, which closes the dialog.
  RangeTarget = NumberOr0(MoveTo);
  ChoosePageRange(TPageRangeAction::Move, MoveStart, MoveEnd);
}

void TInputDlgF::ShufflePageBtnClick() {
  RangeTarget = NumberOr0(ShuffleInterval);
  ChoosePageRange(TPageRangeAction::Shuffle, ShuffleStart, ShuffleEnd);
}

void TInputDlgF::DelPageBtnClick() { ChoosePageRange(TPageRangeAction::Delete, DeleteStart, DeleteEnd); }

void TInputDlgF::SavePageBtnClick() { ChoosePageRange(TPageRangeAction::Save, SaveStart, SaveEnd); }

// ---- Slide show ----

void TInputDlgF::SlideShowOKBtnClick() {
  // The index sits in the low 16 bits, and kWindowedSlideShow is added when full screen is off:
  // index 3 windowed gives 0x10003.
  const std::int32_t index = std::clamp(PageTimeIndex, 0, static_cast<int>(PageTimeItems().size()) - 1);
  if (TmExeDM) TmExeDM->Window().SetSlideShowSettings((index & 0xFFFF) + (FullScreen ? 0 : kWindowedSlideShow));
  // The window's settings are written before the slide-show command is posted.
  EngineCommandQueue().PostCommand(nullptr, nullptr, PostedCode(TCommandPoster::SlideShowOk));
  Close();
}

// ---- The remembered password ----

std::string PasswordFileText(const std::string& password, const std::string& machineName) {
  // The text is composed in UTF-8 and converted to the system code page as a whole.
  const std::string text = "このファイルはパスワード保存で作成されたテキストファイルです。\r\n"
                           "コンピュータ名：" + machineName + "\r\n"
                           "パスワードデータ：" + MakeMachinePasswordCode(password, machineName) + "\r\n";
  return Utf8ToCp932(text);
}

bool PasswordFileMatches(const std::string& fileText, const std::string& password, const std::string& machineName) {
  // Any occurrence of the code anywhere in the text counts; the other lines are not checked.
  return fileText.find(MakeMachinePasswordCode(password, machineName)) != std::string::npos;
}
