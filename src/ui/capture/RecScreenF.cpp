/*
 * Runs the screen capture form: GrabScreen takes a still of the whole desktop once it stops
 * changing, lists the desktop's windows and selects the primary monitor, and the still is shown
 * scaled into ImageRect. Drags over the picture, clicks on listed windows and the area list set
 * Selection in desktop pixels, which SetSelection turns into the frame, caption and OK place shown
 * over the picture. The still is cut from the stored picture, not the live screen.
 */
#include "ui/capture/RecScreenF.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"

namespace {

// The settling passes of the desktop picture: a window the capture hid may
// still be on the screen until the desktop has repainted under it.
constexpr int kSettlePasses = 5;
constexpr int kSettleFirstMs = 20;
constexpr int kSettleAgainMs = 100;
// A press that moves less than this far (squared pixels) is a click.
constexpr int kDragDistanceSquared = 400;
// The picture is drawn 4 pixels in and 32 down; FormResize keeps 8 of the width and 36 of the
// height for this margin.
constexpr int kImageLeft = 4;
constexpr int kImageTop = 32;
constexpr std::uint32_t kOpaque = 0xFF000000u;

struct TPresetSize {
  TCaptureArea area;
  int width;
  int height;
};
constexpr TPresetSize kPresetSizes[] = {{TCaptureArea::Size800x600, 800, 600},
                                        {TCaptureArea::Size640x480, 640, 480},
                                        {TCaptureArea::Size320x240, 320, 240},
                                        {TCaptureArea::Size160x120, 160, 120}};

bool Contains(const TDesktopRect& rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Only equal edges count as empty; an inverted rectangle does not.
bool IsEmpty(const TDesktopRect& rect) { return rect.left == rect.right || rect.top == rect.bottom; }

// False when either picture has no pixels, so two empty grabs never count as settled.
bool SamePicture(const TImg& a, const TImg& b) {
  return a.Width == b.Width && a.Height == b.Height && a.HasPixels() && b.HasPixels() &&
         std::memcmp(a.Pixels, b.Pixels, sizeof(std::uint32_t) * std::size_t(a.Width) * std::size_t(a.Height)) == 0;
}

std::string Text(int value) { return std::to_string(value); }

}  // namespace

const std::vector<std::string>& TRecScreenF::AreaItems() {
  static const std::vector<std::string> items = {"指定範囲", "ﾓﾆﾀ全画面", "ﾀｽｸﾊﾞｰ以外", "800x600",
                                                 "640x480", "320x240", "160x120"};
  return items;
}

TRecScreenF::TRecScreenF() = default;
TRecScreenF::~TRecScreenF() = default;

bool TRecScreenF::GrabDesktop() {
  Desktop = CaptureWindows().DesktopBounds();
  std::string failure = "画面の大きさが分かりません。";
  if (!IsEmpty(Desktop)) {
    auto first = std::make_unique<TImg>(Desktop.Width(), Desktop.Height());
    const TScreenGrab grab = CurrentDesktop().GrabScreen(Desktop, *first);
    failure = grab.failure;
    if (grab.ok && first->HasPixels()) {
      // Up to five more grabs, 20 ms after the first and 100 ms apart after that, stop at the
      // first one equal to the one before; a failed grab keeps the last good picture.
      for (int pass = 0; pass < kSettlePasses; ++pass) {
        CaptureWindows().Settle(pass == 0 ? kSettleFirstMs : kSettleAgainMs);
        auto next = std::make_unique<TImg>(Desktop.Width(), Desktop.Height());
        if (!CurrentDesktop().GrabScreen(Desktop, *next).ok) break;
        const bool settled = SamePicture(*first, *next);
        first = std::move(next);
        if (settled) break;
      }
      DesktopPicture = std::move(first);
      // An ImageRect already laid out is kept; only an empty one gets the desktop's own size at
      // scale 1.
      if (ImageRect.Width() == 0) {
        ImageRect = {kImageLeft, kImageTop, kImageLeft + Desktop.Width(), kImageTop + Desktop.Height()};
        ScaleX = ScaleY = 1.0;
      }
      return true;
    }
  }
  ShowErrorMessage(failure);
  return false;
}

bool TRecScreenF::GrabScreen() {
  WindowList.clear();
  if (!GrabDesktop()) {
    // Without a desktop picture the form asks to close.
    CloseRequested = true;
    return false;
  }
  // Windows are listed after the still so they match it; AreaComboBoxChange then selects the
  // primary monitor.
  WindowList = CaptureWindows().Windows();
  Area = TCaptureArea::Monitor;
  MousePartName = RecScreenSettings().mousePartName;
  Settings.LoadSettings(RecScreenSettings());
  Settings.FillMouseList(MousePartName);
  AreaComboBoxChange();
  return true;
}

void TRecScreenF::SetSelection(const TDesktopRect& selection) {
  Selection = selection;
  const double l = selection.left - Desktop.left, t = selection.top - Desktop.top;
  const double r = selection.right - Desktop.left, b = selection.bottom - Desktop.top;
  FrameRect.left = static_cast<int>(std::trunc(ImageRect.left + l * ScaleX));
  FrameRect.top = static_cast<int>(std::trunc(ImageRect.top + t * ScaleY));
  // Width and height come from the scaled size, not the scaled right edge: with ScaleX 0.5 and
  // ImageRect.left 4, left 100 and right 301 give 54 and 54 + trunc(100.5) = 154.
  FrameRect.right = FrameRect.left + static_cast<int>(std::trunc((r - l) * ScaleX));
  FrameRect.bottom = FrameRect.top + static_cast<int>(std::trunc((b - t) * ScaleY));
  Caption = "PC画面の取り込み (" + Text(selection.left) + "," + Text(selection.top) + ") - (" +
            Text(selection.right) + "," + Text(selection.bottom) + ")" + " サイズ [" + Text(selection.Width()) + "x" +
            Text(selection.Height()) + "]" + " ﾄﾞﾗｯｸﾞで範囲を指定しOKﾎﾞﾀﾝで静止画取込";
  // The OK button hides while the mouse is down and for an empty selection.
  OkVisible = !pressed_ && !IsEmpty(selection);
  // Places the button so its right and bottom edges lie one pixel past the frame's bottom-right
  // corner.
  OkAt = {static_cast<int>(std::trunc(r * ScaleX + ImageRect.left - OkWidth + 1)),
          static_cast<int>(std::trunc(b * ScaleY + ImageRect.top - OkHeight + 1))};
}

void TRecScreenF::FormResize(int clientWidth, int clientHeight) {
  const double roomWidth = clientWidth - 8, roomHeight = clientHeight - 36;
  const double desktopWidth = Desktop.Width(), desktopHeight = Desktop.Height();
  // Too small a window or an unknown desktop size leaves the layout as it was.
  if (roomWidth <= 0 || roomHeight <= 0 || desktopWidth <= 0 || desktopHeight <= 0) return;
  int width = 0, height = 0;
  // Fits the desktop into the room keeping its shape: a 968x576 client leaves 960x540, so a
  // 1920x1080 desktop is shown at 960x540, scale 0.5.
  if (roomHeight / desktopHeight < roomWidth / desktopWidth) {
    height = static_cast<int>(roomHeight);
    width = static_cast<int>(std::trunc(roomHeight / desktopHeight * desktopWidth));
  } else {
    width = static_cast<int>(roomWidth);
    height = static_cast<int>(std::trunc(roomWidth / desktopWidth * desktopHeight));
  }
  ImageRect = {kImageLeft, kImageTop, kImageLeft + width, kImageTop + height};
  ScaleX = width / desktopWidth;
  ScaleY = height / desktopHeight;
  SetSelection(Selection);
}

void TRecScreenF::Image1MouseDown(TCaptureButton button, int x, int y) {
  if (button != TCaptureButton::Left) return;
  moved_ = false;
  pressed_ = true;
  pressX_ = x;
  pressY_ = y;
}

void TRecScreenF::Image1MouseMove(bool leftHeld, int x, int y) {
  if (!leftHeld || !pressed_ || ScaleX <= 0 || ScaleY <= 0) return;
  const int dx = x - pressX_, dy = y - pressY_;
  // Once the pointer has gone 20 pixels from the press, the press stays a drag until release; a 3,
  // 4 move (25 squared) is still a click.
  if (dx * dx + dy * dy >= kDragDistanceSquared) moved_ = true;
  if (!moved_) return;
  // The corner is kept on the picture; min and max give the same selection whichever way the drag
  // goes.
  x = std::clamp(x, 0, ImageRect.Width());
  y = std::clamp(y, 0, ImageRect.Height());
  SetSelection({static_cast<int>(std::trunc(std::min(pressX_, x) / ScaleX)) + Desktop.left,
                static_cast<int>(std::trunc(std::min(pressY_, y) / ScaleY)) + Desktop.top,
                static_cast<int>(std::trunc(std::max(pressX_, x) / ScaleX)) + Desktop.left,
                static_cast<int>(std::trunc(std::max(pressY_, y) / ScaleY)) + Desktop.top});
}

void TRecScreenF::Image1MouseUp(TCaptureButton button, int x, int y) {
  if (button == TCaptureButton::Right) {
    // A right release takes the still at once, whether or not a press was recorded.
    GetSimpleImageBtnClick();
    return;
  }
  if (button != TCaptureButton::Left || !pressed_) return;
  pressed_ = false;
  if (moved_) {
    Area = TCaptureArea::Selected;
  } else if (ScaleX > 0 && ScaleY > 0) {
    const int px = Desktop.left + static_cast<int>(std::trunc(x / ScaleX));
    const int py = Desktop.top + static_cast<int>(std::trunc(y / ScaleY));
    for (const TCaptureWindow& window : WindowList) {
      if (!Contains(window.frame, px, py)) continue;
      SelectedWindow = window.id;
      const TDesktopRect old = Selection;
      Selection = window.frame;
      // The same window clicked again: its inside.
      if (window.frame == old && !IsEmpty(window.client)) Selection = window.client;
      break;
    }
    // A selection equal to a desktop-sized rectangle at 0, 0 swaps the area between Monitor and
    // WorkArea and applies it; anything else becomes a Selected area.
    if (Selection != TDesktopRect{0, 0, Desktop.Width(), Desktop.Height()}) {
      Area = TCaptureArea::Selected;
    } else {
      Area = Area == TCaptureArea::Monitor ? TCaptureArea::WorkArea : TCaptureArea::Monitor;
      AreaComboBoxChange();
    }
  }
  SetSelection(Selection);
}

// The pointer is into WindowList and goes stale once the list is cleared or replaced.
const TCaptureWindow* TRecScreenF::FindWindow(std::uint64_t id) const {
  for (const TCaptureWindow& window : WindowList)
    if (window.id == id) return &window;
  return nullptr;
}

void TRecScreenF::AreaComboBoxChange() {
  switch (Area) {
    case TCaptureArea::Selected: return;
    case TCaptureArea::Monitor:
      SelectedWindow = 0;
      SetSelection(CaptureWindows().PrimaryMonitor());
      return;
    case TCaptureArea::WorkArea: SetSelection(CaptureWindows().PrimaryWorkArea()); return;
    default: break;
  }
  // A preset either resizes the selected window, when it is still listed and the user agrees, or
  // selects a preset-sized rectangle at desktop position 0, 0.
  for (const TPresetSize& preset : kPresetSizes) {
    if (preset.area != Area) continue;
    if (SelectedWindow != 0 && FindWindow(SelectedWindow) &&
        AskYesNo("選択中のｳｨﾝﾄﾞｳｻｲｽﾞを指定ｻｲｽﾞに変更しますか？")) {
      ResizeSelectedWindow(preset.width, preset.height);
      return;
    }
    SelectedWindow = 0;
    SetSelection({0, 0, preset.width, preset.height});
  }
}

void TRecScreenF::ResizeSelectedWindow(int width, int height) {
  const TCaptureWindow* window = FindWindow(SelectedWindow);
  if (!window) return;
  // The id is copied because GrabScreen replaces WindowList and leaves window stale.
  const std::uint64_t id = window->id;
  // The inside was selected: the size asked for is the inside's.
  const bool inner = window->frame != Selection && !IsEmpty(window->client);
  if (inner) {
    // Adds the frame's border: asking 640x480 for the inside of an 816x639 frame with an 800x600
    // inside asks for 656x519.
    width += window->frame.Width() - window->client.Width();
    height += window->frame.Height() - window->client.Height();
  }
  if (!CaptureWindows().ResizeWindow(id, width, height)) {
    ShowErrorMessage("ｳｨﾝﾄﾞｳｻｲｽﾞの変更に失敗しました。");
    return;
  }
  {
    // This form too goes out of sight while the desktop is taken again.
    TOwnWindowsHidden formHidden;
    CaptureWindows().Settle(kSettleAgainMs);
    // GrabScreen resets the area to Monitor and can ask to close; the selection is set again
    // below.
    if (!GrabScreen()) return;
  }
  Area = TCaptureArea::Selected;
  const TCaptureWindow* resized = FindWindow(id);
  if (!resized) return;  // it closed meanwhile: the monitor stays selected
  SelectedWindow = id;
  SetSelection(inner ? resized->client : resized->frame);
}

TObjRef MakeStillImagePart(TObj* parent, const TImg& picture, TDesktopPoint origin, const TDesktopRect& area) {
  TImg still(area.Width(), area.Height());
  if (!still.HasPixels()) return {};
  still.Fill(kOpaque);
  for (int y = 0; y < still.Height; ++y) {
    // The picture row for still row y, origin being the desktop position of the picture's
    // top-left; rows and columns off the picture stay plain kOpaque.
    const int from = area.top + y - origin.y;
    if (from < 0 || from >= picture.Height) continue;
    for (int x = 0; x < still.Width; ++x) {
      const int column = area.left + x - origin.x;
      if (column >= 0 && column < picture.Width)
        still.Pixels[std::int64_t{y} * still.Width + x] =
            picture.Pixels[std::int64_t{from} * picture.Width + column] | kOpaque;
    }
  }
  return MakeImagePart(parent, still);
}

TObjRef MakeImagePart(TObj* parent, TImg& picture) {
  // The part goes on the parent's current page, or page -1 without a parent.
  TObjRef made = new TObj(parent, "Image", kKindImage, parent ? parent->CurPage : -1);
  if (!made) return {};
  made->RunFlags |= kRunShown;
  made->SetSize(picture.Width, picture.Height, nullptr);
  if (made && made->TypeData) made->TypeData->SetFrameImage(0, &picture, nullptr);
  // Compiled after its size and image are set, then placed at 0, 0.
  if (made) ProgramHost().CompilePart(made.Get(), true);
  if (made) made->SetX(0);
  if (made) made->SetY(0);
  return made;
}

void TRecScreenF::GetSimpleImageBtnClick() {
  // An empty selection keeps the form open with an error.
  if (IsEmpty(Selection)) {
    ShowErrorMessage("範囲のサイズが０です。");
    return;
  }
  if (DesktopPicture) ResultPart = MakeStillImagePart(ParentPart, *DesktopPicture, {Desktop.left, Desktop.top}, Selection);
  // The still and the window list are freed even when no part was made, and the form closes.
  DesktopPicture.reset();
  WindowList.clear();
  CloseRequested = true;
}

void TRecScreenF::CancelBtnClick() { CloseRequested = true; }
