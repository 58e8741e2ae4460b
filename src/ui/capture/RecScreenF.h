#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "media/capture/CaptureWindows.h"
#include "model/ObjRef.h"
#include "ui/capture/RecScreenStartF.h"
#include "ui/panels/Panel.h"

class TObj;

enum class TCaptureButton { Left, Right, Middle };

// The area choices of the capture form, in the list's order.
enum class TCaptureArea : std::int32_t {
  Selected = 0,
  Monitor = 1,
  WorkArea = 2,
  Size800x600 = 3,
  Size640x480 = 4,
  Size320x240 = 5,
  Size160x120 = 6,
};

// The screen capture form: a picture of the whole desktop on which the user
// drags a rectangle or clicks a window (a second click takes its client
// area), or picks a preset area, and takes a still of it into a new image
// part. The program's own windows stay out of sight while the form exists.
// The view shows Image1 at ImageRect with the selection's frame at
// FrameRect, forwards mouse, list and button events to the handlers, and
// closes when CloseRequested is set.
class TRecScreenF : public TPanel {
 public:
  static const std::vector<std::string>& AreaItems();

  TRecScreenF();
  ~TRecScreenF() override;

  // Set by the caller: where the part goes.
  TObj* ParentPart = nullptr;
  // The part made, read by the caller after the modal phase; none after Cancel.
  TObjRef ResultPart;

  std::string Caption = "PC画面の取り込み";
  TCaptureArea Area = TCaptureArea::Selected;
  bool CloseRequested = false;

  std::unique_ptr<TImg> DesktopPicture;
  TDesktopRect Desktop;
  std::vector<TCaptureWindow> WindowList;
  std::uint64_t SelectedWindow = 0;
  TDesktopRect Selection;

  // Image1 in the form's client coordinates, and desktop pixels to Image1's.
  TDesktopRect ImageRect;
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  // The selection's frame (Shape2) in client coordinates; the OK button's
  // size (set by the view) and its place inside the frame's corner.
  TDesktopRect FrameRect;
  int OkWidth = 75;
  int OkHeight = 25;
  bool OkVisible = false;
  TDesktopPoint OkAt;

  // Takes the desktop picture and the window list and selects the primary
  // monitor; false (the reason shown) when the desktop cannot be grabbed.
  bool GrabScreen();
  void SetSelection(const TDesktopRect& selection);
  void FormResize(int clientWidth, int clientHeight);
  // Mouse on Image1, in Image1's pixels.
  void Image1MouseDown(TCaptureButton button, int x, int y);
  void Image1MouseMove(bool leftHeld, int x, int y);
  void Image1MouseUp(TCaptureButton button, int x, int y);
  void AreaComboBoxChange();
  void GetSimpleImageBtnClick();
  void CancelBtnClick();
  // Shows the recording settings and records when they were left with the
  // start button; otherwise the form closes.
  void RecScreenStartBtnClick();
  // The recording of the selection into a new image part (RecScreenRun.cpp).
  void OKBtnClick();

  // The name of the mouse part chosen for recording, and the settings.
  std::string MousePartName;
  TRecScreenStartF Settings;

 private:
  bool GrabDesktop();
  void ResizeSelectedWindow(int width, int height);
  const TCaptureWindow* FindWindow(std::uint64_t id) const;

  TOwnWindowsHidden hidden_;
  int pressX_ = 0;
  int pressY_ = 0;
  bool moved_ = false;
  bool pressed_ = false;
};

// The still image part of area under parent (none: a root of its own),
// copied out of picture, which shows the desktop from origin; what lies
// beyond the picture is black.
TObjRef MakeStillImagePart(TObj* parent, const TImg& picture, TDesktopPoint origin, const TDesktopRect& area);
// A new image part "Image" under parent (none: a root of its own) showing
// picture as its frame 0, at the parent's middle.
TObjRef MakeImagePart(TObj* parent, TImg& picture);
