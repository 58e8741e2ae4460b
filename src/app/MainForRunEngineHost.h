/*
 * Declares the override of every engine-host and backdrop-freezer member; the class is final and
 * holds nothing but a reference to the main window. The object's own address is what the
 * constructor registers and what the destructor checks, so an instance is not meant to be
 * duplicated.
 */
#pragma once

#include "board/BackdropFreezer.h"
#include "board/EngineHost.h"

class TMainForRunF;

// The main window as the engine's host, and as the freezer of what shows
// behind its pages. Registers itself for its lifetime; made at start-up right
// after the main window, and gone before it.
class TMainForRunEngineHost final : public TEngineHost, public TBackdropFreezer {
 public:
  // Explicit, so a main window never converts into a host silently. Constructing one registers it
  // at once.
  explicit TMainForRunEngineHost(TMainForRunF& main);
  ~TMainForRunEngineHost() override;
  // Copying is deleted: a copy would hold the same window but not be the registered address, so
  // the destructor's checks would skip it.
  TMainForRunEngineHost(const TMainForRunEngineHost&) = delete;
  TMainForRunEngineHost& operator=(const TMainForRunEngineHost&) = delete;

  bool EditorMode() const override;
  bool PlayOnly() const override;
  bool ListBoardMode() const override;
  bool TransparentBoard() const override;
  std::int32_t WindowMode() const override;
  const TBoardViewport& Viewport() const override;
  std::uint8_t ButtonsDown() const override;
  TObj* ShownBoard() const override;
  TObj* BoardCameraPart() const override;
  TIntPoint ClientToScreen(std::int32_t x, std::int32_t y) const override;
  const std::vector<TShownPartItem>& ToolPartList() const override;
  TRect GetUsableClientRect() override;
  std::string DataFolder() const override;
  std::string SettingsPath() const override;
  void SetSettingsPath(const std::string& path) override;

  void SetPending() override;
  void RepaintNow() override;
  void PaintBoardImage(const TImg& image, const TRect& rect) override;
  TImg* BoardPictureFor(const TRect& area) override;
  void PostCommand(TCommandValue data, TCommandValue argument, TCommandCode code) override;
  void RebuildListPage() override;
  void TakeBoardSwitches(bool hideRunErrors, bool showCalcErrors, bool noSpaceKeyPaging, int hintMode) override;
  void SetEditorFontSize(int size) override;
  void ResetStylusMark() override;
  TObj* HitTestParts(double x, double y, THitZone& zone) override;
  TObj* HitTestVisibleParts(double x, double y, bool textOrTableOnly) override;

  int PressTime() const override;
  int ReleaseTime() const override;
  bool WindowDragging() const override;
  bool Dragged() const override;
  bool PointerOverWindow(std::int32_t& x, std::int32_t& y) const override;
  bool RunTimeExe() const override;
  bool Closing() const override;
  bool Borderless() const override;
  int HintLevel() const override;
  void SetHintLevel(int level) override;
  void ShowHelp() override;
  void FullScreenMItemClick() override;
  void PrintMItemClick() override;
  bool PartInfoVisible() const override;
  void TogglePartInfoWindow(TObj* part) override;
  bool FindWindowVisible() const override;
  void ToggleFindWindow(bool fromMenu) override;
  // The shift is accepted to match the interface but is not used by the implementation.
  void RefreshPointer(std::uint16_t shift) override;
  void ActivateWindow() override;
  void SetCatchEmptyArea(bool on) override;
  void ClearTransparencyOptions() override;
  void ApplyEditPanelAction(TObj* part, int action) override;
  TObj* InsertObjects(TObj* part, TObj* target, int placement) override;
  void SetPartsChanged() override;
  void EndAutoPageShow() override;
  void RunPendingCommands() override;
  void FreezeCurrentPage() override;

 private:
  // A non-owning reference that every override goes through; it cannot be reseated, and the main
  // window must stay alive until this object is gone.
  TMainForRunF& Main;
};
