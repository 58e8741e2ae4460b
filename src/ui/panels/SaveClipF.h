#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TImg;
class TObj;

// Which area of the board a take's movie or GIF shows (the area list).
enum class TClipArea : std::int32_t { Whole = 0, Half = 1, Given = 2 };

// The clip choices a board keeps in its container header, so that the next
// take of the same board starts with them: nine int32 values.
struct TClipSettings {
  static constexpr std::uint32_t kTransparentBit = 0x1;
  static constexpr std::uint32_t kNoAutoAdjustBit = 0x2;

  TClipArea AreaChoice = TClipArea::Whole;
  std::uint32_t Flags = 0;  // bit 0 transparent, bit 1 no auto-adjust, 8-15 fps, 16-23 loops
  std::int32_t SizeChoice = 0;
  std::int32_t OutWidth = 0, OutHeight = 0;
  TRect Area;  // target pixels, origin at its top-left, y down

  bool Transparent() const { return (Flags & kTransparentBit) != 0; }
  int Fps() const { return static_cast<int>((Flags >> 8) & 0xFF); }
  int LoopCount() const { return static_cast<int>((Flags >> 16) & 0xFF); }

  // Read values are held to the ranges of the dialog's controls.
  static TClipSettings Read(const TObj& board);
  void Write(TObj& board) const;
};

// The dialog asked before a recording take is saved as a movie or an
// animated GIF: the area of the board (dragged on a preview, a clicked
// part's bounds, or typed), the output size and, for a GIF, transparency,
// frames a second and repeats.
//
// The view draws Preview inside the panel at PreviewRect, frames AreaFrame
// and shows the plain fields; it reports the controls and the mouse in
// preview coordinates.
class TSaveClipF : public TPanel {
 public:
  static const std::vector<std::string>& AreaItems();
  static const std::vector<std::string>& SizeItems();
  static const std::vector<std::string>& LoopItems();

  TSaveClipF();
  ~TSaveClipF() override;

  void FormShow();
  void FormHide();
  // The preview panel's client size changed.
  void Panel1Resize(int clientWidth, int clientHeight);
  void UpdateControls();

  void AreaComboBoxChange(int item);
  void SaveSizeSelectCBoxChange(int item);
  void MovieSizeAutoAddjustCBoxClick(bool checked);
  void TrGIFCBoxClick(bool checked);
  void FPSEditChange(int position);
  void LoopCountCBoxChange(int item);
  // The four area edits were left or confirmed with their texts.
  void AreaEditsEntered(const std::string& left, const std::string& top, const std::string& right,
                        const std::string& bottom);
  void SetDefaultBtnClick();

  // Left button on the preview, in its own pixels.
  void Image1MouseDown(int x, int y);
  void Image1MouseMove(int x, int y);
  void Image1MouseUp(int x, int y);

  // Takes the output size from the two edits and stores the settings.
  void OKBtnClick();

  // Set by the caller.
  TObj* Target = nullptr;
  bool GifMode = false;
  // Read by the caller: OK was pressed, and the choices.
  bool Ok = false;
  TClipSettings Settings;

  // What the view shows.
  std::unique_ptr<TImg> Preview;
  double PreviewScale = 1;  // target pixels per preview pixel
  TRect PreviewRect;        // in the panel's client area
  TRect AreaFrame;          // the white frame; the red one lies 1 outside
  bool OkBtn2Visible = false;
  bool AutoAdjust = true;
  std::string SaveSizeW, SaveSizeH;
  std::string LeftText, TopText, RightText, BottomText;

 private:
  void ShowArea();

  int PressX = 0, PressY = 0;
  bool Moved = false, Dragging = false;
  TObjRef LastClicked;
};
