#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "ui/panels/Panel.h"

class TObj;
class TStillCameraLink;
class TTmExeDM;

// The camera still dialog ("カメラ画像の取り込み"): the camera's live picture
// fitted above a 36-pixel button row, a selection dragged over it, the
// picture stopped and resumed (at once or after three seconds), and OK makes
// the whole frame or the selected part of it a new image part. Coordinates
// are the dialog's client pixels; the view runs the 100 ms timer (Tick).
class TAddCameraImageF : public TPanel {
 public:
  explicit TAddCameraImageF(TStillCameraLink& link);
  ~TAddCameraImageF() override;

  static constexpr int kPanelHeight = 36;
  static constexpr int kTickMs = 100;
  static constexpr const char* kNoCamera = "使用可能なｶﾒﾗが見つかりません";
  static constexpr const char* kStopCaption = "停止";
  static constexpr const char* kResumeCaption = "再開";
  static constexpr const char* kStopLaterCaption = "３秒後に停止";

  // defaults: the board's four camera words (flags, interval, camera,
  // colour).
  void FormShow(const std::array<std::int32_t, 4>& defaults);
  // The timer stops, the frame copy goes and the camera is let go.
  void FormHide();
  void Resize(int clientWidth, int clientHeight);
  // The timer: the countdown, the next frame and the preview.
  void Tick();
  void DeviceNoCBoxChange(int item);
  void MouseDown(int x, int y);
  void MouseMove(int x, int y);
  void MouseUp();
  void StopBtnClick();
  void StopAfter3SecBtnClick();
  // Either OK button: the still becomes Still; false (the dialog stays) when
  // there is no frame or the selection covers none of it.
  bool OKBtnClick();
  // The part the current frame copy and selection make; none when there is
  // nothing to take.
  std::unique_ptr<TObj> TakeStill() const;

  // What the view shows.
  std::vector<std::string> Devices;
  int DeviceItem = -1;
  bool TimerOn = false;
  std::string StopCaption = kStopCaption;
  std::string StopLaterCaption = kStopLaterCaption;
  // Where the picture is shown; left 100000 without a frame.
  TRect ImageBounds;
  std::vector<std::uint32_t> Preview;  // ImageBounds' size, top row first
  // The inner (white) and outer (red) frames of the selection, or of the
  // whole picture without one.
  TRect InnerFrame;
  TRect OuterFrame;
  bool OkBtnVisible = false;
  int ClientWidth = 640;
  int ClientHeight = 480 + kPanelHeight;

  // The last frame taken (bottom-up BGR24).
  std::vector<std::uint8_t> FrameCopy;
  int FrameWidth = 0;
  int FrameHeight = 0;
  TRect Selection;  // left == right: none
  bool Dragging = false;
  bool Pressed = false;
  int PressX = 0;
  int PressY = 0;
  int Mirror = 0;
  bool Stopped = false;
  int Countdown = 0;  // tenths of a second; 0: none
  std::unique_ptr<TObj> PreviewPart;
  // The still OK took, for the caller to insert.
  std::unique_ptr<TObj> Still;

 private:
  void TakeFrame();
  void ClearFrame();
  void Connect(int camera);
  bool HasSelection() const { return Selection.left < Selection.right; }
  void FrameSelection(const TRect& rect);

  TStillCameraLink& Link;
  bool Busy = false;
  bool Connected = false;
};

// The dialog of the process, made on first use.
TAddCameraImageF& AddCameraImageF();

// Tool-button code 39 and the camera panel's "カメラ画像の取り込み": shows
// the dialog with the board's camera defaults and offers a taken still for
// inserting.
void ShowAddCameraImage(TTmExeDM& engine);
