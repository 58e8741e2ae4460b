#pragma once

#include "media/capture/CaptureWindows.h"
#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;

// Which corner handle of the cutter a press was on.
enum class TCutterHandle { RightBottom, LeftBottom, LeftTop, RightTop };

// The screen cutter: a see-through frame the user moves and sizes over the
// desktop; its button takes what lies under it (without the frame) into a
// new image part. The program's other windows stay out of sight while it
// exists. Positions are screen pixels; the view moves its window to Bounds
// after every handler and closes when CloseRequested is set.
class TRecScreenByCutterF : public TPanel {
 public:
  static constexpr int kMinWidth = 100;
  static constexpr int kMinHeight = 50;
  static constexpr int kStartWidth = 320;
  static constexpr int kStartHeight = 240;

  TRecScreenByCutterF();
  ~TRecScreenByCutterF() override;

  TObj* ParentPart = nullptr;
  TObjRef ResultPart;
  bool CloseRequested = false;
  // The frame on the screen, centred on the primary monitor at first.
  TDesktopRect Bounds;
  // The take button's size (set by the view) and its place, centred.
  int OkWidth = 100;
  int OkHeight = 50;
  TDesktopPoint OkAt;

  void FormShow();
  void FormMouseDown(int screenX, int screenY);
  void FormMouseMove(int screenX, int screenY);
  void FormMouseUp();
  void HandleMouseDown(TCutterHandle handle, int screenX, int screenY);
  void HandleMouseMove(TCutterHandle handle, int screenX, int screenY);
  void HandleMouseUp();
  void OKBtnClick();
  void CancelBtnClick();

 private:
  void CentreOk();

  TOwnWindowsHidden hidden_;
  bool dragging_ = false;
  TDesktopPoint press_;
  TDesktopRect pressBounds_;
};
