/*
 * Holds the recording dialog's choices as list indices and flags, and converts them from and to
 * the remembered TRecordingSettings. LoadSettings clamps each stored value into its list, and
 * StoredSettings writes the indices and flags back, undoing the offsets LoadSettings added.
 * FormShow, the buttons and the two flags tell the capture form whether the dialog was left by
 * starting.
 */
#include "ui/capture/RecScreenStartF.h"

#include <algorithm>

namespace {

// Pins index into 0..count-1: with 5 items, 7 gives 4 and -3 gives 0. count must be at least 1, or
// the upper bound falls below the lower.
int Clamped(int index, std::size_t count) { return std::clamp(index, 0, static_cast<int>(count) - 1); }

}  // namespace

const std::vector<std::string>& TRecScreenStartF::SoundItems() {
  static const std::vector<std::string> items = {
      "ｻｳﾝﾄﾞ録音なし",         "11.025KHz,8bits (電話)", "22.05KHz,8bits (ラジオ)", "44.1KHz,8bits",
      "11.025KHz,16bits ",     "22.05KHz,16bits (中品質)", "44.1KHz,16bits (高品質)", "11.025KHz,8bits,ｽﾃﾚｵ",
      "22.05KHz,8bits,ｽﾃﾚｵ",   "44.1KHz,8bits,ｽﾃﾚｵ",     "11.025KHz,16bits,ｽﾃﾚｵ",   "22.05KHz,16bits,ｽﾃﾚｵ",
      "44.1KHz,16bits,ｽﾃﾚｵ"};
  return items;
}

const std::vector<std::string>& TRecScreenStartF::CursorItems() {
  static const std::vector<std::string> items = {"表示しない", "通常ｻｲｽﾞで表示", "２倍ｻｲｽﾞで表示", "３倍ｻｲｽﾞで表示",
                                                 "４倍ｻｲｽﾞで表示"};
  return items;
}

const std::vector<std::string>& TRecScreenStartF::SpeedItems() {
  static const std::vector<std::string> items = {"20 ﾍﾟｰｼﾞ/秒", "15 ﾍﾟｰｼﾞ/秒", "10 ﾍﾟｰｼﾞ/秒", "5 ﾍﾟｰｼﾞ/秒",
                                                 "4 ﾍﾟｰｼﾞ/秒",  "3 ﾍﾟｰｼﾞ/秒",  "2 ﾍﾟｰｼﾞ/秒",  "1 ﾍﾟｰｼﾞ/秒"};
  return items;
}

void TRecScreenStartF::LoadSettings(const TRecordingSettings& settings) {
  // The stored value is one below the list index, so -1 becomes the first item, and values past
  // the list land on the last.
  CursorIndex = Clamped(settings.cursorDisplay + 1, CursorItems().size());
  Stop = settings.Stop();
  StopByPrintScreen = settings.PrintScreenStops();
  // A negative sound choice selects item 1, not the no-sound item 0.
  SoundIndex = Clamped(settings.soundChoice < 0 ? 1 : settings.soundChoice, SoundItems().size());
  // Only the bits under kRecordingChoiceMask choose the start; the PrintScreen flag lies outside
  // them. Any value above MouseButton falls back to AtOnce.
  const int start = settings.startCode & kRecordingChoiceMask;
  Start = start <= static_cast<int>(TRecordingStart::MouseButton) ? static_cast<TRecordingStart>(start)
                                                                   : TRecordingStart::AtOnce;
  StartByPrintScreen = settings.PrintScreenStarts();
  SpeedIndex = Clamped(settings.speedChoice, SpeedItems().size());
}

void TRecScreenStartF::FillMouseList(const std::string& mousePartName) {
  MouseItems = {"なし", "ﾏｳｽ", "ﾏｳｽ（音入り）", "ﾏｳｽ大", "ﾏｳｽ大（音入り）"};
  MouseIndex = 0;
  // The index was reset first, so an empty name, or a name not in the list, leaves item 0 chosen.
  if (mousePartName.empty()) return;
  const auto found = std::find(MouseItems.begin(), MouseItems.end(), mousePartName);
  if (found != MouseItems.end()) MouseIndex = static_cast<int>(found - MouseItems.begin());
}

TRecordingSettings TRecScreenStartF::StoredSettings() const {
  TRecordingSettings settings;
  // Index 0, or any index outside the list, stores an empty name.
  settings.mousePartName = MouseIndex >= 1 && MouseIndex < static_cast<int>(MouseItems.size()) ? MouseItems[MouseIndex] : "";
  settings.cursorDisplay = CursorIndex - 1;
  // The PrintScreen bit is stored inverted: it is set when PrintScreen should not stop (or, below,
  // start) the recording.
  settings.stopCode = static_cast<std::int32_t>(Stop) | (StopByPrintScreen ? 0 : kNoPrintScreenBit);
  settings.soundChoice = SoundIndex;
  settings.startCode = static_cast<std::int32_t>(Start) | (StartByPrintScreen ? 0 : kNoPrintScreenBit);
  settings.speedChoice = SpeedIndex;
  return settings;
}

void TRecScreenStartF::FormShow() {
  // These are reset on every showing, so an earlier start or close does not end the dialog at
  // once.
  Started = false;
  CloseRequested = false;
}

void TRecScreenStartF::RecStartBtnClick() {
  Started = true;
  CloseRequested = true;
}

void TRecScreenStartF::CancelBtnClick() { CloseRequested = true; }

void TRecScreenStartF::SetDefaultBtnClick() {
  // These match the fields' initial values, except MouseIndex, which is 1 here: the first mouse
  // part instead of none. SpeedIndex 3 is the fourth speed item.
  MouseIndex = 1;
  CursorIndex = 1;
  SoundIndex = 1;
  SpeedIndex = 3;
  Stop = TRecordingStop::EscapeOr60Seconds;
  StopByPrintScreen = true;
  Start = TRecordingStart::AtOnce;
  StartByPrintScreen = true;
}
