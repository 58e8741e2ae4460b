/*
 * Runs the clip dialog that chooses the board area and output size for a movie or GIF, and keeps
 * those choices as nine int32 values at a fixed offset of the board's container header. FormShow
 * draws the target into Preview and reads the stored settings. Panel1Resize fits the preview into
 * the panel and fixes PreviewScale, and ShowArea maps the area onto the preview with that scale.
 * UpdateControls derives the area for the Whole and Half choices and the output size, and each
 * control handler calls it. Mouse drags set an area directly, while plain clicks step through the
 * parts under the pointer. OKBtnClick writes the settings to the target and to the execution board
 * part.
 */
#include "ui/panels/SaveClipF.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "board/TmExeDM.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "storage/ContainerFormat.h"
#include "storage/PFile.h"
#include "ui/panels/MovieLines.h"

namespace {

// Nine int32 values: area choice, the area's left, top, right and bottom,
// flags, size choice, output width and height.
constexpr int kClipSettingsField = 2612;
// Put into the frame-rate bits whenever they read 0.
constexpr int kDefaultFps = 10;
// Area edges read from the header are held to 0 through this value.
constexpr int kAreaEdgeMax = 9999;
// A press turns into a drag once the pointer is 20 preview pixels away, since dx² + dy² reaches
// 400.
constexpr int kDragStartSquared = 400;
// The preview keeps 2 pixels of the panel free on each side.
constexpr int kPreviewBorder = 2;

// Values of SizeChoice. The choices after Half are the fixed sizes in SizeItems.
enum class TClipSize : std::int32_t { Same = 0, Double = 1, Half = 2 };
// The index of the last entry in SizeItems.
constexpr std::int32_t kLastSizeChoice = 9;
constexpr std::int32_t kMaxLoopCount = 10;

// A whole decimal number, or 0 for text that is none.
int NumberOf(const std::string& text) {
  std::size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return 0;
  std::size_t e = text.find_last_not_of(' ') + 1;
  const char* first = text.data() + b;
  if (*first == '+') ++first;
  long long value = 0;
  const auto [end, error] = std::from_chars(first, text.data() + e, value);
  if (error != std::errc() || end != text.data() + e) return 0;
  return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

TRect Normalised(int x0, int y0, int x1, int y1) {
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

}  // namespace

// Without a container file, the defaults are returned.
TClipSettings TClipSettings::Read(const TObj& board) {
  TClipSettings s;
  const TPFile* file = board.GetPFile();
  if (!file) return s;
  using namespace ContainerFormat;
  const std::uint8_t* h = file->Header.data() + kClipSettingsField;
  s.AreaChoice = static_cast<TClipArea>(std::clamp(GetI32(h), 0, static_cast<int>(TClipArea::Given)));
  const auto edge = [](std::int32_t v) { return std::clamp(v, 0, kAreaEdgeMax); };
  s.Area = {edge(GetI32(h + 4)), edge(GetI32(h + 8)), edge(GetI32(h + 12)), edge(GetI32(h + 16))};
  s.Flags = GetU32(h + 20);
  // The loop count is capped at 10, and bits above 23 are dropped. For example, flags 0x00FF0A03
  // become 0x000A0A03.
  const std::uint32_t loops = std::min<std::uint32_t>((s.Flags >> 16) & 0xFF, kMaxLoopCount);
  s.Flags = (s.Flags & 0xFFFF) | (loops << 16);
  s.SizeChoice = std::clamp(GetI32(h + 24), 0, kLastSizeChoice);
  s.OutWidth = std::max(GetI32(h + 28), 0);
  s.OutHeight = std::max(GetI32(h + 32), 0);
  return s;
}

// Uses the same offsets as Read but stores the values unclamped.
void TClipSettings::Write(TObj& board) const {
  TPFile* file = board.GetPFile();
  if (!file) return;
  using namespace ContainerFormat;
  std::uint8_t* h = file->Header.data() + kClipSettingsField;
  PutI32(h, static_cast<std::int32_t>(AreaChoice));
  PutI32(h + 4, Area.left);
  PutI32(h + 8, Area.top);
  PutI32(h + 12, Area.right);
  PutI32(h + 16, Area.bottom);
  PutU32(h + 20, Flags);
  PutI32(h + 24, SizeChoice);
  PutI32(h + 28, OutWidth);
  PutI32(h + 32, OutHeight);
}

// The order matches TClipArea.
const std::vector<std::string>& TSaveClipF::AreaItems() {
  static const std::vector<std::string> items{"全体", "1/2", "指定ｻｲｽﾞ"};
  return items;
}

const std::vector<std::string>& TSaveClipF::SizeItems() {
  static const std::vector<std::string> items{"x 1",     "x 2",     "x 1/2",   "160x120", "320x240",
                                              "640x480", "800x600", "480x270", "960x540", "1920x1080"};
  return items;
}

// The index is the loop count, and 0 means repeat without end.
const std::vector<std::string>& TSaveClipF::LoopItems() {
  static const std::vector<std::string> items{"0(連続)", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  return items;
}

TSaveClipF::TSaveClipF() = default;
TSaveClipF::~TSaveClipF() = default;

void TSaveClipF::FormShow() {
  Ok = false;
  Preview.reset();
  if (Target) {
    // The preview is at least 1x1 and starts as the board colour made opaque, with the target
    // drawn over it.
    const std::int32_t w = std::max(Target->Width, 1), h = std::max(Target->Height, 1);
    Preview = std::make_unique<TImg>(w, h);
    Preview->Fill(ContainerFormat::BoardColour(Target->GetPFile()) | 0xFF000000u);
    Target->Draw(Target, *Preview, -1, 1, 1);
    Settings = TClipSettings::Read(*Target);
  }
  // The shared KeepMovieSize setting overrides the auto-adjust bit read from the board.
  if (KeepMovieSize())
    Settings.Flags |= TClipSettings::kNoAutoAdjustBit;
  else
    Settings.Flags &= ~TClipSettings::kNoAutoAdjustBit;
  UpdateControls();
}

void TSaveClipF::FormHide() { Preview.reset(); }

// Fits the preview into the panel less its border and keeps its proportions. The scale is the
// larger of the two ratios. For example, an 800x600 preview in a 404x404 client gives room
// 400x400, a = 2 and b = 1.5, so the scale is 2, the height is 300 and the rect is {2,52,402,352}.
void TSaveClipF::Panel1Resize(int clientWidth, int clientHeight) {
  if (!Preview) return;
  const int roomW = std::max(clientWidth - 2 * kPreviewBorder, 1);
  const int roomH = std::max(clientHeight - 2 * kPreviewBorder, 1);
  const int bw = Preview->Width, bh = Preview->Height;
  const double a = static_cast<double>(bw) / roomW, b = static_cast<double>(bh) / roomH;
  if (a >= b) {
    PreviewScale = a;
    const int height = static_cast<int>(std::int64_t{roomW} * bh / bw);
    const int top = (clientHeight - height) / 2;
    PreviewRect = {kPreviewBorder, top, kPreviewBorder + roomW, top + height};
  } else {
    PreviewScale = b;
    const int width = static_cast<int>(std::int64_t{roomH} * bw / bh);
    const int left = (clientWidth - width) / 2;
    PreviewRect = {left, kPreviewBorder, left + width, kPreviewBorder + roomH};
  }
  ShowArea();
}

void TSaveClipF::UpdateControls() {
  if (!Target) return;
  const std::int32_t tw = Target->Width, th = Target->Height;
  TRect& a = Settings.Area;
  // A Given area keeps whatever was dragged, clicked or typed.
  if (Settings.AreaChoice == TClipArea::Whole) {
    a = {0, 0, tw, th};
  } else if (Settings.AreaChoice == TClipArea::Half) {
    // Half is the centred half. For example, an 800x600 target gives {200,150,600,450}.
    a.left = tw / 4;
    a.top = th / 4;
    a.right = a.left + tw / 2;
    a.bottom = a.top + th / 2;
  }
  LeftText = std::to_string(a.left);
  TopText = std::to_string(a.top);
  RightText = std::to_string(a.right);
  BottomText = std::to_string(a.bottom);
  AutoAdjust = (Settings.Flags & TClipSettings::kNoAutoAdjustBit) == 0;

  std::int64_t w = a.Width(), h = a.Height();
  const auto size = static_cast<TClipSize>(Settings.SizeChoice);
  if (size == TClipSize::Double) {
    w *= 2, h *= 2;
  } else if (size == TClipSize::Half) {
    w /= 2, h /= 2;
  } else if (size != TClipSize::Same) {
    // Fixed sizes are parsed from their "WxH" label.
    const std::string& text = SizeItems()[static_cast<std::size_t>(Settings.SizeChoice)];
    const std::size_t x = text.find('x');
    w = NumberOf(text.substr(0, x));
    h = NumberOf(text.substr(x + 1));
  }
  // The fixed sizes are what the user asked for; only the relative ones are
  // brought down to 480 lines.
  if (AutoAdjust && Settings.SizeChoice <= static_cast<std::int32_t>(TClipSize::Half)) FitMovieLines(w, h);
  // Also fills the rate after SetDefaultBtnClick has cleared all flags.
  if (Settings.Fps() == 0) Settings.Flags |= static_cast<std::uint32_t>(kDefaultFps) << 8;
  SaveSizeW = std::to_string(w);
  SaveSizeH = std::to_string(h);
  ShowArea();
}

void TSaveClipF::ShowArea() {
  const double s = PreviewScale > 0 ? PreviewScale : 1;
  const TRect& a = Settings.Area;
  // Target pixels become preview pixels by dividing by the scale and adding the preview's offset.
  // For example, scale 2 and a rect left of 2 put area left 200 at 102.
  AreaFrame.left = static_cast<std::int32_t>(std::trunc(PreviewRect.left + a.left / s));
  AreaFrame.top = static_cast<std::int32_t>(std::trunc(PreviewRect.top + a.top / s));
  AreaFrame.right = AreaFrame.left + static_cast<std::int32_t>(std::trunc((a.right - a.left) / s));
  AreaFrame.bottom = AreaFrame.top + static_cast<std::int32_t>(std::trunc((a.bottom - a.top) / s));
  // The second OK button is hidden while dragging or when the frame is empty.
  OkBtn2Visible = !Dragging && !AreaFrame.IsEmpty();
}

void TSaveClipF::AreaComboBoxChange(int item) {
  // Clearing the last click makes the next click start again from the first part.
  LastClicked = TObjRef();
  Settings.AreaChoice = static_cast<TClipArea>(std::clamp(item, 0, static_cast<int>(TClipArea::Given)));
  UpdateControls();
}

void TSaveClipF::SaveSizeSelectCBoxChange(int item) {
  LastClicked = TObjRef();
  Settings.SizeChoice = std::clamp(item, 0, kLastSizeChoice);
  UpdateControls();
}

void TSaveClipF::MovieSizeAutoAddjustCBoxClick(bool checked) {
  if (checked)
    Settings.Flags &= ~TClipSettings::kNoAutoAdjustBit;
  else
    Settings.Flags |= TClipSettings::kNoAutoAdjustBit;
  UpdateControls();
}

void TSaveClipF::TrGIFCBoxClick(bool checked) {
  if (checked)
    Settings.Flags |= TClipSettings::kTransparentBit;
  else
    Settings.Flags &= ~TClipSettings::kTransparentBit;
}

void TSaveClipF::FPSEditChange(int position) {
  // Only the low 8 bits of the position are kept, in bits 8 to 15.
  Settings.Flags = (Settings.Flags & ~0xFF00u) | ((static_cast<std::uint32_t>(position) & 0xFF) << 8);
}

void TSaveClipF::LoopCountCBoxChange(int item) {
  const auto loops = static_cast<std::uint32_t>(std::clamp(item, 0, kMaxLoopCount));
  Settings.Flags = (Settings.Flags & 0xFFFF) | (loops << 16);
}

void TSaveClipF::AreaEditsEntered(const std::string& left, const std::string& top, const std::string& right,
                                  const std::string& bottom) {
  const TRect typed{NumberOf(left), NumberOf(top), NumberOf(right), NumberOf(bottom)};
  // Unchanged texts keep the current area choice. Any change makes the area Given.
  if (typed == Settings.Area) return;
  Settings.AreaChoice = TClipArea::Given;
  Settings.Area = typed;
  LastClicked = TObjRef();
  UpdateControls();
}

void TSaveClipF::SetDefaultBtnClick() {
  Settings.AreaChoice = TClipArea::Whole;
  Settings.Flags = 0;
  Settings.SizeChoice = 0;
  UpdateControls();
}

void TSaveClipF::Image1MouseDown(int x, int y) {
  Moved = false;
  Dragging = true;
  PressX = x;
  PressY = y;
}

void TSaveClipF::Image1MouseMove(int x, int y) {
  if (!Dragging) return;
  const std::int64_t dx = x - PressX, dy = y - PressY;
  if (dx * dx + dy * dy >= kDragStartSquared) Moved = true;
  if (!Moved) return;
  // The current point is held to the preview's size. The area is built from the pressed point and
  // this point, then scaled to target pixels.
  x = std::clamp(x, 0, PreviewRect.Width());
  y = std::clamp(y, 0, PreviewRect.Height());
  const TRect r = Normalised(PressX, PressY, x, y);
  const double s = PreviewScale;
  Settings.Area = {static_cast<std::int32_t>(std::trunc(r.left * s)), static_cast<std::int32_t>(std::trunc(r.top * s)),
                   static_cast<std::int32_t>(std::trunc(r.right * s)),
                   static_cast<std::int32_t>(std::trunc(r.bottom * s))};
  Settings.AreaChoice = TClipArea::Given;
  UpdateControls();
}

void TSaveClipF::Image1MouseUp(int x, int y) {
  if (!Dragging) return;
  Dragging = false;
  // Part bounds are centred on the target, so the click is moved to that origin. For example, an
  // 800x600 target, scale 2 and a click at (100,80) give px = -200 and py = -140.
  if (!Moved && Target) {
    const std::int32_t halfW = Target->Width / 2, halfH = Target->Height / 2;
    const auto px = static_cast<std::int32_t>(std::trunc(x * PreviewScale - halfW));
    const auto py = static_cast<std::int32_t>(std::trunc(y * PreviewScale - halfH));
    // A click again at the same place goes on with the next part under it,
    // and after the last one takes the whole target.
    TObj* found = nullptr;
    if (const TStateList* states = Target->StatesOf(Target->CurPage)) {
      // The search starts from the first part when there was no earlier click, the earlier click
      // took the whole target, or the part clicked before is no longer on this page. Otherwise it
      // starts after that part.
      bool searching = !LastClicked || LastClicked == Target;
      if (!searching) {
        searching = std::none_of(states->begin(), states->end(),
                                 [&](const auto& state) { return LastClicked == state->Child; });
      }
      for (const auto& state : *states) {
        TObj* child = state->Child;
        if (!searching) {
          searching = LastClicked == child;
          continue;
        }
        const TRect b = child->CalcBounds(Target, 1, 1, nullptr);
        if (px >= b.left && px < b.right && py >= b.top && py < b.bottom) {
          found = child;
          break;
        }
      }
    }
    if (found) {
      const TRect b = found->CalcBounds(Target, 1, 1, nullptr);
      Settings.AreaChoice = TClipArea::Given;
      // Bounds are moved back to the top-left origin of the area.
      Settings.Area = {b.left + halfW, b.top + halfH, b.right + halfW, b.bottom + halfH};
    } else {
      Settings.AreaChoice = TClipArea::Whole;
    }
    // Remembering the target makes the next click start again from the first part.
    LastClicked = found ? TObjRef(found) : TObjRef(Target);
    UpdateControls();
  }
  ShowArea();
}

void TSaveClipF::OKBtnClick() {
  // Output sizes are at least 1, and unreadable edits give 1.
  Settings.OutWidth = std::max(NumberOf(SaveSizeW), 1);
  Settings.OutHeight = std::max(NumberOf(SaveSizeH), 1);
  SetKeepMovieSize(!AutoAdjust);
  if (Target) Settings.Write(*Target);
  // The board part of the execution module also gets the settings when it is not the target.
  if (TmExeDM && TmExeDM->BoardPart && TmExeDM->BoardPart != Target) Settings.Write(*TmExeDM->BoardPart);
  Ok = true;
}
