/*
 * Describes each control of the settings dialog as one table entry. An entry holds the control's
 * name, tab, kind, caption, item texts, a number, and a pair of functions that copy one
 * BoardConfig value into a TSettingValue (Checked, Index or Text) and back. The templates cover
 * byte flags, single bits of option words, item indexes and plain text. The hand-written pairs
 * convert between item positions and stored numbers such as milliseconds, seconds and ports. Most
 * store functions ignore an index or number outside their range, and several keep a stored value
 * that no item shows for as long as the fallback item stays chosen. The table is built once, on
 * first use.
 */
#include "ui/panels/SettingControls.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "board/BoardConfig.h"
#include "ui/panels/ButtonCatalogue.h"

namespace {

using K = TControlKind;
using T = TSettingsTab;
using V = TSettingValue;
using E = BoardConfig;

// A byte flag shown as a check box (inverse: set while unchecked).
template <auto Field, bool Inverse = false>
V ShowFlag(const E& config) {
  // Any nonzero byte counts as set, and Inverse flips the result: NoSpaceKeyPaging = 1 with
  // Inverse shows unchecked.
  V v;
  v.Checked = ((config.*Field) != 0) != Inverse;
  return v;
}
// Only 0 or 1 is written, so a stored 2 becomes 1 once the dialog stores the check box.
template <auto Field, bool Inverse = false>
void StoreFlag(E& config, const V& v) {
  config.*Field = (v.Checked != Inverse) ? 1 : 0;
}

// One bit of an option word; the word's other bits stay as they are.
template <auto Field, std::uint32_t Bit, bool Inverse = false>
V ShowBit(const E& config) {
  // The field is widened to 32 bits before masking, so the same template serves option words of
  // different widths.
  V v;
  v.Checked = ((static_cast<std::uint32_t>(config.*Field) & Bit) != 0) != Inverse;
  return v;
}
template <auto Field, std::uint32_t Bit, bool Inverse = false>
void StoreBit(E& config, const V& v) {
  using Word = std::remove_reference_t<decltype(config.*Field)>;
  // Only Bit changes. For example, word 0x25 with Bit 0x20, Inverse, and the box checked gives
  // 0x05. The result is cast back to the field's own type.
  const auto word = static_cast<std::uint32_t>(config.*Field);
  config.*Field = static_cast<Word>(v.Checked != Inverse ? word | Bit : word & ~Bit);
}

// A choice whose item index is the setting; a stored value outside the
// items shows the fallback item and is kept until another item is chosen.
template <auto Field, int Count, int Fallback = 0>
V ShowIndex(const E& config) {
  // For example, with Count 15 a stored 20 shows item Fallback.
  V v;
  const int value = config.*Field;
  v.Index = value >= 0 && value < Count ? value : Fallback;
  return v;
}
template <auto Field, int Count>
void StoreIndex(E& config, const V& v) {
  // Every ShowIndex use in the table keeps the default fallback of 0, which is the index the next
  // check compares with. Example: a stored 20 stays while item 0 is left chosen, becomes 3 when
  // item 3 is chosen, and becomes 0 only when item 0 is chosen after that.
  if (v.Index < 0 || v.Index >= Count) return;
  // A value no item shows stays while the fallback item is left chosen.
  const int kept = config.*Field;
  if (!(kept >= 0 && kept < Count) && v.Index == 0) return;
  config.*Field = v.Index;
}

template <auto Field>
V ShowText(const E& config) {
  V v;
  v.Text = config.*Field;
  return v;
}
template <auto Field>
void StoreText(E& config, const V& v) {
  config.*Field = v.Text;
}

// Both ends are included: Numbers(9, 24) gives the 16 texts "9" to "24", matching the Count of 16
// in the font size entry, where index 0 is "9".
std::vector<std::string> Numbers(int first, int last) {
  std::vector<std::string> items;
  for (int n = first; n <= last; ++n) items.push_back(std::to_string(n));
  return items;
}

// The inactive tools' opacity: the number in the item's text.
const std::vector<std::string> kAlphaItems{"255", "224", "192", "160", "128", "96", "64", "32", "16", "8", "4"};
// An exact match picks its item. Any other value picks (256 - value) / 32 clamped to 0..10: 200
// gives 1 ("224"), 0 gives 8 ("16"), and 300 gives -1, which clamps to 0.
V ShowAlpha(const E& config) {
  V v;
  const auto found = std::find(kAlphaItems.begin(), kAlphaItems.end(), std::to_string(config.ToolTransparency));
  v.Index = found != kAlphaItems.end() ? static_cast<int>(found - kAlphaItems.begin())
                                       : std::clamp((256 - config.ToolTransparency) / 32, 0, 10);
  return v;
}
// The stored opacity is the number in the item's text, so index 5 stores 96.
void StoreAlpha(E& config, const V& v) {
  if (v.Index >= 0 && v.Index < static_cast<int>(kAlphaItems.size()))
    config.ToolTransparency = LeadingInteger(kAlphaItems[static_cast<std::size_t>(v.Index)]);
}

// Hint delay: 0.2 s steps up to 0.8 s, then seconds up to 10.
V ShowHintDelay(const E& config) {
  V v;
  const int d = config.HintDelay;
  // Below 1000 ms an item is 200 ms wide, and from there on each item is 1000 ms wide. 200 gives
  // 0, 800 gives 3, 1000 or 1500 gives 4, and 30000 gives 33, which clamps to 13.
  v.Index = std::clamp(d < 1000 ? (d - 200) / 200 : (d - 1000) / 1000 + 4, 0, 13);
  return v;
}
void StoreHintDelay(E& config, const V& v) {
  // The reverse mapping: index 2 stores 600, index 4 stores 1000 and index 13 stores 10000.
  if (v.Index >= 0 && v.Index <= 13) config.HintDelay = v.Index < 4 ? 200 * (v.Index + 1) : 1000 * (v.Index - 3);
}

// The start tool: scissors, arrow, eraser and the pen slots (codes 3-10).
V ShowStartTool(const E& config) {
  V v;
  // Codes 3 to 10 show items 0 to 7. Any other code shows item 2.
  v.Index = config.StartTool >= 3 && config.StartTool <= 10 ? config.StartTool - 3 : 2;
  return v;
}
// Unlike StoreIndex, this always writes: a stored code of 0 becomes 5 when item 2 is stored as
// shown.
void StoreStartTool(E& config, const V& v) {
  if (v.Index >= 0 && v.Index <= 7) config.StartTool = v.Index + 3;
}

// The hint level: 8 and above (set elsewhere) show "none" and stay.
V ShowHintLevel(const E& config) {
  V v;
  // Values outside 0..5 show item 0.
  v.Index = config.HintMode >= 0 && config.HintMode <= 5 ? config.HintMode : 0;
  return v;
}
void StoreHintLevel(E& config, const V& v) {
  if (v.Index < 0 || v.Index > 5) return;
  // Such a value is kept while item 0 is stored, and is replaced only by a choice of 1 to 5.
  if (v.Index == 0 && !(config.HintMode >= 0 && config.HintMode <= 5)) return;
  config.HintMode = v.Index;
}

// Frames a second: the edit's integer, at least 1.
V ShowFps(const E& config) {
  V v;
  v.Text = std::to_string(config.ExportFps);
  return v;
}
// A result below 1 is stored as 1.
void StoreFps(E& config, const V& v) { config.ExportFps = std::max(1, LeadingInteger(v.Text)); }

// Loop count: "連続" is 0.
V ShowLoops(const E& config) {
  V v;
  v.Text = config.ExportLoopCount == 0 ? "連続" : std::to_string(config.ExportLoopCount);
  return v;
}
// A negative result is stored as 0, which displays as "連続".
void StoreLoops(E& config, const V& v) { config.ExportLoopCount = std::max(0, LeadingInteger(v.Text)); }

// The background sending interval: seconds in the item text.
const std::vector<std::string> kIntervalItems{"0.1秒ごと", "0.2秒ごと", "0.5秒ごと", "1秒ごと",  "2秒ごと",
                                              "3秒ごと",   "5秒ごと",   "10秒ごと",  "30秒ごと", "60秒ごと"};
// Lines up with kIntervalItems, in the same order and with the same count of ten. A value in
// neither list shows item 2.
const std::array<int, 10> kIntervalMs{100, 200, 500, 1000, 2000, 3000, 5000, 10000, 30000, 60000};
V ShowInterval(const E& config) {
  V v;
  v.Index = 2;
  for (std::size_t i = 0; i < kIntervalMs.size(); ++i)
    if (kIntervalMs[i] == config.SendBackImageInterval) v.Index = static_cast<int>(i);
  return v;
}
// The index is translated through the millisecond list, so an unlisted interval is replaced by 500
// when item 2 is stored as shown.
void StoreInterval(E& config, const V& v) {
  if (v.Index >= 0 && v.Index < static_cast<int>(kIntervalMs.size()))
    config.SendBackImageInterval = kIntervalMs[static_cast<std::size_t>(v.Index)];
}

// The connection check: seconds, at least 1.
const std::vector<std::string> kCheckItems{"3秒", "5秒", "10秒", "15秒", "30秒", "45秒", "60秒", "120秒"};
// Each item is matched by the number in its text. Seconds not in the list show item 2 ("10秒").
V ShowCheck(const E& config) {
  V v;
  v.Index = 2;
  for (std::size_t i = 0; i < kCheckItems.size(); ++i)
    if (LeadingInteger(kCheckItems[i]) == config.TimeoutCheckSeconds) v.Index = static_cast<int>(i);
  return v;
}
void StoreCheck(E& config, const V& v) {
  if (v.Index >= 0 && v.Index < static_cast<int>(kCheckItems.size()))
    config.TimeoutCheckSeconds = std::max(1, LeadingInteger(kCheckItems[static_cast<std::size_t>(v.Index)]));
}

// Peer updates: -1 never, 0 always, else seconds after the last action.
const std::array<int, 8> kPauses{-1, 0, 1, 3, 5, 10, 30, 60};
// Values between the listed steps round up to the next step: 2 shows the 3-second item, 45 and
// 1000 both show the 60-second item, and any negative value shows "never".
V ShowPause(const E& config) {
  V v;
  const int p = config.UpdatePause;
  v.Index = p < 0 ? 0 : p == 0 ? 1 : p == 1 ? 2 : p <= 3 ? 3 : p <= 5 ? 4 : p <= 10 ? 5 : p <= 30 ? 6 : 7;
  return v;
}
// The stored value is always a listed step, so a 2 read in as 3 seconds stays 3 once stored.
void StorePause(E& config, const V& v) {
  if (v.Index >= 0 && v.Index < static_cast<int>(kPauses.size())) config.UpdatePause = kPauses[static_cast<std::size_t>(v.Index)];
}

// A port: 1 to 65535; any other text leaves the port as it was.
template <int Port>
V ShowPort(const E& config) {
  // Port is a template argument from 0 to 3, one per port edit in the table.
  V v;
  v.Text = std::to_string(config.SharePorts[Port]);
  return v;
}
template <int Port>
void StorePort(E& config, const V& v) {
  // A result of 0 or 70000, for example, leaves the stored port unchanged.
  const std::int32_t port = LeadingInteger(v.Text);
  if (port >= 1 && port <= 65535) config.SharePorts[Port] = port;
}

using B = BoardConfig;

}  // namespace

// Any value outside the six tabs gets an empty caption.
const char* SettingsTabCaption(TSettingsTab tab) {
  switch (tab) {
    case T::Basic: return "基本設定";
    case T::Options: return "設定1";
    case T::Folders: return "ﾌｫﾙﾀﾞ等";
    case T::Files: return "ﾌｧｲﾙ";
    case T::Mail: return "メール";
    case T::Sharing: return "共有";
  }
  return "";
}

// The tablet-driver preference and the mail-program choices that boards
// carry mean nothing on this desktop: no control offers them, and their
// stored bits stay as the board has them.
const std::vector<TSettingControl>& SettingControls() {
  // The lambda runs once, when the function-local static is first initialized. Later calls return
  // the same vector, in the order of the push_back calls.
  static const std::vector<TSettingControl> controls = [] {
    std::vector<TSettingControl> c;
    c.push_back({"ToolDispCBox", T::Basic, K::Choice, "道具表示",
                 {"常に表示 (F3ｷｰで切替え)", "表示しない (F3ｷｰで切替え)", "道具位置に移動で表示（１秒）",
                  "道具位置に移動で表示（３秒）", "道具位置に移動で表示（５秒）", "道具位置に移動で表示（７秒）"},
                 0,
                 [](const E& config) {
                   V v;
                   // Only the low byte of ToolDisplay is read and then clamped to 0..5: 0x0103
                   // shows item 3.
                   v.Index = std::clamp(config.ToolDisplay & 0xFF, 0, 5);
                   return v;
                 },
                 [](E& config, const V& v) {
                   // The whole field is replaced, so any bits above the low byte are cleared when
                   // an item is stored.
                   if (v.Index >= 0 && v.Index <= 5) config.ToolDisplay = v.Index;
                 }});
    // Each Count here equals the number of items listed: 15 positions here, 18 sizes in the next
    // entry.
    c.push_back({"ToolPosComboBox", T::Basic, K::Choice, "道具位置",
                 {"右下側", "右上側", "左下側", "左上側", "左右の下側", "左右の上側", "右中央", "左中央", "左右の中央",
                  "下側の右", "下側の左", "下側の中央", "上側の右", "上側の左", "上側の中央"},
                 0, ShowIndex<&B::ToolBarPosition, 15>, StoreIndex<&B::ToolBarPosition, 15>});
    c.push_back({"ToolSizeComboBox", T::Basic, K::Choice, "ｻｲｽﾞ",
                 {"70", "65", "60", "55", "50", "45", "40", "35", "30", "100%", "90%", "80%", "70%", "60%", "50%",
                  "40%", "30%", "20%"},
                 0, ShowIndex<&B::ToolButtonSize, 18>, StoreIndex<&B::ToolButtonSize, 18>});
    c.push_back({"ToolNotSelectTrRateComboBox", T::Basic, K::Choice, "透明", kAlphaItems, 0, ShowAlpha, StoreAlpha});
    c.push_back({"HintDispComboBox", T::Basic, K::Choice, "ヒント表示",
                 {"ﾋﾝﾄ表示なし", "部品のﾋﾝﾄ(ﾒﾓのみ)", "部品のﾋﾝﾄ(名前とﾒﾓ)", "道具のﾋﾝﾄを表示", "道具と部品(ﾒﾓのみ)",
                  "道具と部品(名前とﾒﾓ)"},
                 0, ShowHintLevel, StoreHintLevel});
    c.push_back({"FontSizeCBox", T::Basic, K::Choice, "文字サイズ", Numbers(9, 24), 0,
                 ShowIndex<&B::HintFontIndex, 16>, StoreIndex<&B::HintFontIndex, 16>});
    c.push_back({"HintDispTimeCBox", T::Basic, K::Choice, "ヒント表示まで",
                 {"0.2秒後", "0.4秒後", "0.6秒後", "0.8秒後", "1秒後", "2秒後", "3秒後", "4秒後", "5秒後", "6秒後",
                  "7秒後", "8秒後", "9秒後", "10秒後"},
                 0, ShowHintDelay, StoreHintDelay});
    // The password text stays stored while this box is unchecked. Only the byte flag changes.
    c.push_back({"UsePassWordCBox", T::Basic, K::Check, "ﾊﾟｽﾜｰﾄﾞ", {}, 0, ShowFlag<&B::PasswordOn>,
                 StoreFlag<&B::PasswordOn>});
    c.push_back({"PassWordEdit", T::Basic, K::Text, "", {}, 31, ShowText<&B::Password>, StoreText<&B::Password>});
    c.push_back({"StartModeCBox", T::Basic, K::Choice, "スタート時", {"最後に保存したボード", "新しいボードを作成"}, 0,
                 ShowIndex<&B::StartMode, 2>, StoreIndex<&B::StartMode, 2>});
    c.push_back({"StartToolBtnCBox", T::Basic, K::Choice, "開始時の道具",
                 {"はさみ", "矢印", "消しゴム", "ペン０", "ペン１", "ペン２", "ペン３", "ペン４"}, 0, ShowStartTool,
                 StoreStartTool});
    c.push_back({"UseStylusCBox", T::Basic, K::Check, "ｽﾀｲﾗｽやﾏﾙﾁﾀｯﾁ使用", {}, 0, ShowFlag<&B::UseStylus>,
                 StoreFlag<&B::UseStylus>});

    // This bit and the others here with Inverse true are set while their box is unchecked. 0x4000
    // and 0x8 are set while checked.
    c.push_back({"UseSelectToolClcikCBox", T::Options, K::Check, "道具ﾎﾞﾀﾝｸﾘｯｸでﾀﾞｲｱﾛｸﾞ", {}, 0,
                 ShowBit<&B::OptionFlags, 0x20, true>, StoreBit<&B::OptionFlags, 0x20, true>});
    c.push_back({"DivZeroErrCBox", T::Options, K::Check, "0割りや演算ｴﾗｰを表示", {}, 0, ShowFlag<&B::ShowCalcErrors>,
                 StoreFlag<&B::ShowCalcErrors>});
    c.push_back({"HideExecErrMessageCBox", T::Options, K::Check, "実行ｴﾗｰ表示を行わない", {}, 0,
                 ShowFlag<&B::HideRunErrors>, StoreFlag<&B::HideRunErrors>});
    // The stored flag is the opposite of the caption, so checking the box writes 0.
    c.push_back({"EnableSpaceKeyCBox", T::Options, K::Check, "ｽﾍﾟｰｽや矢印で次ﾍﾟｰｼﾞ", {}, 0,
                 ShowFlag<&B::NoSpaceKeyPaging, true>, StoreFlag<&B::NoSpaceKeyPaging, true>});
    c.push_back({"CutObjByLineCBox", T::Options, K::Check, "はさみの直線で部品分割", {}, 0,
                 ShowBit<&B::OptionFlags, 0x100, true>, StoreBit<&B::OptionFlags, 0x100, true>});
    c.push_back({"UsePointCursorCBox", T::Options, K::Check, "操作中はｶｰｿﾙを隠す", {}, 0,
                 ShowFlag<&B::HideCursorWhileOperating>, StoreFlag<&B::HideCursorWhileOperating>});
    c.push_back({"SelectByEraserDragCBox", T::Options, K::Check, "消しゴムドラッグでも選択", {}, 0,
                 ShowBit<&B::OptionFlags, 0x400, true>, StoreBit<&B::OptionFlags, 0x400, true>});
    c.push_back({"ErasePageDragCBox", T::Options, K::Check, "矢印ﾄﾞﾗｯｸﾞでﾍﾟｰｼﾞ送り", {}, 0,
                 ShowFlag<&B::ArrowDragPaging>, StoreFlag<&B::ArrowDragPaging>});
    // This store writes any index from 0 to 2 directly, so a stored value outside the items is
    // replaced even when item 0 is stored as shown.
    c.push_back({"EraseBtnActionCBox", T::Options, K::Choice, "消しゴムボタン",
                 {"消しｺﾞﾑﾎﾞﾀﾝのｸﾘｯｸで通常のﾀﾞｲｱﾛｸﾞを表示", "消しｺﾞﾑ選択中のﾎﾞﾀﾝｸﾘｯｸで描画を全てｸﾘｱ",
                  "消しｺﾞﾑﾎﾞﾀﾝのｸﾘｯｸで描画を全てｸﾘｱ"},
                 0, ShowIndex<&B::EraserClearMode, 3>,
                 [](E& config, const V& v) {
                   if (v.Index >= 0 && v.Index <= 2) config.EraserClearMode = v.Index;
                 }});
    c.push_back({"ObjPopUpBtnCBox", T::Options, K::Check, "部品のポップアップボタン", {}, 0,
                 ShowBit<&B::OptionFlags, 0x4, true>, StoreBit<&B::OptionFlags, 0x4, true>});
    c.push_back({"UseCursorAutoHideCBox", T::Options, K::Check, "ｶｰｿﾙ表示を自動で消す", {}, 0,
                 ShowFlag<&B::AutoHideCursor>, StoreFlag<&B::AutoHideCursor>});
    c.push_back({"AutoSelectPenByPresserData", T::Options, K::Check, "筆圧有効でﾍﾟﾝを選択", {}, 0,
                 ShowFlag<&B::PenByPressure>, StoreFlag<&B::PenByPressure>});
    c.push_back({"UsePinchZoomCBox", T::Options, K::Check, "２本指で拡大縮小を行う", {}, 0, ShowFlag<&B::PinchZoom>,
                 StoreFlag<&B::PinchZoom>});
    c.push_back({"NotCloseTextEditCBox", T::Options, K::Check, "ﾃｷｽﾄ編集を自動で閉じる", {}, 0,
                 ShowBit<&B::OptionFlags, 0x4000>, StoreBit<&B::OptionFlags, 0x4000>});
    c.push_back({"AddPageByBackModeChangeCBox", T::Options, K::Check, "背景切換でﾍﾟｰｼﾞを追加", {}, 0,
                 ShowBit<&B::OptionFlags, 0x8>, StoreBit<&B::OptionFlags, 0x8>});
    c.push_back({"DispLongTimeBtnDownCBox", T::Options, K::Check, "計算用ﾎﾞﾀﾝを長めに表示", {}, 0,
                 ShowFlag<&B::ShortCalcButtons, true>, StoreFlag<&B::ShortCalcButtons, true>});
    c.push_back({"AddConnectorInTableCBox", T::Options, K::Check, "計算作成時にｺﾈｸﾀ追加", {}, 0,
                 ShowFlag<&B::AddConnectorInTable>, StoreFlag<&B::AddConnectorInTable>});
    c.push_back({"SelectByRightBtnCBox", T::Options, K::Check, "右クリックで部品を選択", {}, 0,
                 ShowBit<&B::OptionFlags, 0x10, true>, StoreBit<&B::OptionFlags, 0x10, true>});
    c.push_back({"ToolPopUpBtnCBox", T::Options, K::Check, "道具のポップアップボタン", {}, 0,
                 ShowBit<&B::OptionFlags, 0x40>, StoreBit<&B::OptionFlags, 0x40>});

    c.push_back({"FolderNameEdit", T::Folders, K::Text, "フォルダボタンで開くフォルダ", {}, 0,
                 ShowText<&B::SaveFolder>, StoreText<&B::SaveFolder>});
    c.push_back({"LoadFileFolderEdit", T::Folders, K::Text, "ファイル読み込み・別名保存フォルダ", {}, 0,
                 ShowText<&B::OpenFolder>, StoreText<&B::OpenFolder>});
    c.push_back({"RecFileFolderEdit", T::Folders, K::Text, "記録保存先フォルダ", {}, 0, ShowText<&B::RecordFolder>,
                 StoreText<&B::RecordFolder>});
    c.push_back({"AutoSaveModeCBox", T::Folders, K::Choice, "終了時の保存",
                 {"保存するかどうかの確認を行う", "確認なしで上書き保存、新規も保存", "確認なしで上書き保存、新規は確認",
                  "保存しない、保存の確認も行わない"},
                 0, ShowIndex<&B::AutoSaveMode, 4>, StoreIndex<&B::AutoSaveMode, 4>});
    c.push_back({"DefaultNameEdit", T::Folders, K::Text, "新規作成時の名前", {}, 0, ShowText<&B::NamePrefix>,
                 StoreText<&B::NamePrefix>});

    c.push_back({"SaveWMVCBox", T::Files, K::Check, "WMVﾌｧｲﾙで動画保存", {}, 0, ShowBit<&B::OptionFlags, 0x2000, true>,
                 StoreBit<&B::OptionFlags, 0x2000, true>});
    // The six items are in the order of TMailFileType in SendBoard.cpp, 0 to 5. An out-of-range
    // value shows item 0 here, which is the kind MailFileTypeOf uses for it.
    c.push_back({"MailFileTypeCBox", T::Files, K::Choice, "送信添付ﾌｧｲﾙ",
                 {"JPEG画像+部品 (*.jpeg) ", "JPEG画像+部品 (*.jpg) ", "JPEG画像 (*.jpg) ", "ｱﾆﾒｰｼｮﾝGIFﾌｧｲﾙ (*.gif) ",
                  "静止画像GIFﾌｧｲﾙ (*.gif) ", "PNG画像ﾌｧｲﾙ (*.png) "},
                 0, ShowIndex<&B::MailFileType, 6>, StoreIndex<&B::MailFileType, 6>});
    c.push_back({"RecOrMailGIFTrColorCBox", T::Files, K::Check, "透過GIF", {}, 0, ShowFlag<&B::MailGifTransparent>,
                 StoreFlag<&B::MailGifTransparent>});
    c.push_back({"RecOrMailPNGTrColorCBox", T::Files, K::Check, "透過PNG", {}, 0, ShowFlag<&B::MailPngTransparent>,
                 StoreFlag<&B::MailPngTransparent>});
    c.push_back({"RecOrMailFPSEdit", T::Files, K::Number, "ﾌﾚｰﾑ数", {}, 4, ShowFps, StoreFps});
    // A text control rather than a number, so "連続" can be shown for 0.
    c.push_back({"RecOrMailLoopCountCBox", T::Files, K::Text, "ループ回数 (連続, 1-10)", {}, 8, ShowLoops, StoreLoops});
    c.push_back({"MovieSizeAutoAddjustCBox", T::Files, K::Check, "動画を縦480以下に調整", {}, 0,
                 ShowBit<&B::OptionFlags, 0x200, true>, StoreBit<&B::OptionFlags, 0x200, true>});
    c.push_back({"UseX2DrawCBox", T::Files, K::Check, "出来るだけきれいな描画を行う", {}, 0,
                 ShowFlag<&B::HighResolutionDrawing>, StoreFlag<&B::HighResolutionDrawing>});
    c.push_back({"SkipFileDragDialogCBox", T::Files, K::Check, "ダイアログ表示なしで外からﾄﾞﾗｯｸﾞしたﾌｧｲﾙを追加", {}, 0,
                 ShowBit<&B::NetOptionBits, 0x20, true>, StoreBit<&B::NetOptionBits, 0x20, true>});
    c.push_back({"MakeRecDateFolderCBox", T::Files, K::Check, "記録はフォルダを作成して保存", {}, 0,
                 ShowBit<&B::NetOptionBits, 0x8, true>, StoreBit<&B::NetOptionBits, 0x8, true>});
    c.push_back({"ShowRecEndDialogCBox", T::Files, K::Check, "記録終了時にはﾀﾞｲｱﾛｸﾞを表示", {}, 0,
                 ShowBit<&B::OptionFlags, 0x800, true>, StoreBit<&B::OptionFlags, 0x800, true>});
    c.push_back({"UseRecPointerCBox", T::Files, K::Check, "ｶｰｿﾙも記録する", {}, 0, ShowFlag<&B::RecordPointer>,
                 StoreFlag<&B::RecordPointer>});
    c.push_back({"UseRecSoundCBox", T::Files, K::Check, "音声も記録する", {}, 0, ShowFlag<&B::RecordSound>,
                 StoreFlag<&B::RecordSound>});
    c.push_back({"ShowPasteDialogCBox", T::Files, K::Check, "新規追加以外の貼付け(Ctrl+V)時にもダイアログを表示", {}, 0,
                 ShowBit<&B::NetOptionBits, 0x40>, StoreBit<&B::NetOptionBits, 0x40>});
    c.push_back({"CopyBackImageByNextPageBtnCBox", T::Files, K::Check,
                 "次ページボタンで新しいページ作成時は背景を複写する", {}, 0, ShowBit<&B::NetOptionBits, 0x400, true>,
                 StoreBit<&B::NetOptionBits, 0x400, true>});

    c.push_back({"MailToAddressEdit", T::Mail, K::Text, "宛先（メール宛先、ﾌﾞﾗｳｻﾞﾒｰﾙURL等）", {}, 0,
                 ShowText<&B::MailTo>, StoreText<&B::MailTo>});
    c.push_back({"MailToAddress2Edit", T::Mail, K::Text, "返信先（設定時は宛先と返信先が送信されます)", {}, 0,
                 ShowText<&B::MailReplyTo>, StoreText<&B::MailReplyTo>});
    // Checking the box clears 0x80, which SendBoard reads as kNoDescription, so the description is
    // appended to the mail body.
    c.push_back({"MailDescTextCBox", T::Mail, K::Check, "本文に添付ﾌｧｲﾙの説明文を追加", {}, 0,
                 ShowBit<&B::OptionFlags, 0x80, true>, StoreBit<&B::OptionFlags, 0x80, true>});
    c.push_back({"MailTextMemo", T::Mail, K::Memo, "【 添付ファイルの説明 】", {}, 0, ShowText<&B::MailText>,
                 StoreText<&B::MailText>});
    // Checking the box clears 0x1, which SendBoard reads as kAllPages, so only the current page is
    // written for a JPEG board attachment.
    c.push_back({"Send1PageCBox", T::Mail, K::Check, "表示中ﾍﾟｰｼﾞのみを送信、チェックなしは全ﾍﾟｰｼﾞが対象", {}, 0,
                 ShowBit<&B::OptionFlags, 0x1, true>, StoreBit<&B::OptionFlags, 0x1, true>});

    c.push_back({"AutoStartNetServerCBox", T::Sharing, K::Check, "起動時に接続ｻｰﾋﾞｽを開始", {}, 0,
                 ShowFlag<&B::AutoStartNetServer>, StoreFlag<&B::AutoStartNetServer>});
    c.push_back({"AutoStartNetConnectCBox", T::Sharing, K::Check, "起動時に接続を開始", {}, 0,
                 ShowFlag<&B::AutoStartNetConnect>, StoreFlag<&B::AutoStartNetConnect>});
    c.push_back({"LinkNameEdit", T::Sharing, K::Text, "接続名", {}, 31, ShowText<&B::LinkName>,
                 StoreText<&B::LinkName>});
    c.push_back({"DispLinkInListCBox", T::Sharing, K::Check, "一覧に表示", {}, 0, ShowFlag<&B::DispLinkInList>,
                 StoreFlag<&B::DispLinkInList>});
    c.push_back({"CreateTmNFileCBox", T::Sharing, K::Check, "共有情報ﾌｧｲﾙ(.tmn)作成", {}, 0,
                 ShowFlag<&B::CreateShareMarker>, StoreFlag<&B::CreateShareMarker>});
    c.push_back({"SendBackImageCBox", T::Sharing, K::Check, "背景を送信", {}, 0, ShowFlag<&B::SendBackImage>,
                 StoreFlag<&B::SendBackImage>});
    // The shared text list keeps the items in step with kIntervalMs.
    c.push_back({"SendBackImageTImeCBox", T::Sharing, K::Choice, "背景の送信間隔", kIntervalItems, 0, ShowInterval,
                 StoreInterval});
    c.push_back({"TimeOuAutoConnectCheckCBox", T::Sharing, K::Check, "自動再接続", {}, 0, ShowFlag<&B::AutoReconnect>,
                 StoreFlag<&B::AutoReconnect>});
    c.push_back({"TimeOutCheckTimeCBox", T::Sharing, K::Choice, "接続の確認", kCheckItems, 0, ShowCheck, StoreCheck});
    // The four edits address SharePorts[0] to SharePorts[3], each checked against 1 to 65535 when
    // stored.
    c.push_back({"NetPortNo0Edit", T::Sharing, K::Number, "ポート番号 1", {}, 5, ShowPort<0>, StorePort<0>});
    c.push_back({"NetPortNo1Edit", T::Sharing, K::Number, "ポート番号 2", {}, 5, ShowPort<1>, StorePort<1>});
    c.push_back({"NetPortNo2Edit", T::Sharing, K::Number, "ポート番号 3", {}, 5, ShowPort<2>, StorePort<2>});
    c.push_back({"NetPortNo3Edit", T::Sharing, K::Number, "ポート番号 4", {}, 5, ShowPort<3>, StorePort<3>});
    c.push_back({"PauseReciveAfterActionTimeCBox", T::Sharing, K::Choice,
                 "接続先からのページの更新 (緑のページ番号枠を表示)",
                 {"更新しない （ページ一覧の自動ﾎﾞﾀﾝで更新開始）", "常に更新 （ページと拡大表示と手書きの更新）",
                  "最後の操作から1秒後から更新開始", "最後の操作から3秒後から更新開始", "最後の操作から5秒後から更新開始",
                  "最後の操作から10秒後から更新開始", "最後の操作から30秒後から更新開始",
                  "最後の操作から60秒後から更新開始"},
                 0, ShowPause, StorePause});
    return c;
  }();
  return controls;
}
