#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/BoardConfig.h"
#include "board/PointD.h"
#include "board/PointerMode.h"
#include "core/Rect.h"
#include "model/ObjRef.h"

class TTmExeDM;

// What the main window and its panels tell the engine: where the window
// stands, the board's size, the pointer's state and cursor, the view, and
// what became of the board's drawing and settings. The engine's own
// follow-ups of each stay here.
class TEngineWindowFace {
 public:
  explicit TEngineWindowFace(TTmExeDM& engine) : Engine(engine) {}
  TEngineWindowFace(const TEngineWindowFace&) = delete;
  TEngineWindowFace& operator=(const TEngineWindowFace&) = delete;

  // Where the window stands on the desktop (empty: not placed yet), and its
  // mode.
  void SetWindowRect(const TConfigRect& rect);
  void SetWindowMode(std::int32_t mode);
  // The board's size as the configuration keeps it.
  void SetBoardSize(std::int32_t width, std::int32_t height);
  // What the press under way has started.
  void SetPointerMode(TPointerMode mode);
  // Whether the pointer rests on a part that takes a press.
  void SetHover(bool onPart);
  // The cursor resource the window shows ("" the default arrow).
  void SetCursor(const std::string& cursor);
  // The part of the board image the window shows.
  void SetViewRect(const TRect& view);
  // A view the window's next idle pass shows; the board repaints whole.
  void MoveViewLater(const TRect& view);
  // The part under the pointer takes the press at a window point.
  void PressOnPart(TPointD point, const TObjRef& part);
  // The press went far enough to count as a drag.
  void MarkPressMoved();
  // The pen slot the stylus's eraser end goes back to.
  void KeepPenSlot();
  // The main window's automatic page show runs or stops.
  void SetAutoPageShow(bool on);
  // The board's drawing, or its settings, were written where they belong.
  void DrawingSaved();
  void SettingsSaved();
  // The run engine changed the drawing in rect (plane pixels).
  void DrawingChangedAt(const TRect& rect);
  // The current page's drawing goes into the board now.
  void WriteDrawingBack();
  // The hint level the window shows.
  void SetHintLevel(std::int32_t level);
  // No window mode or page background is chosen.
  void ClearChosenModes();
  // The window mode or page background a dialog or button chose (-1 none),
  // which the window takes up after it.
  void ChooseWindowMode(std::int32_t mode);
  void ChoosePageMode(std::int32_t mode);

  // ---- Settings ----

  // The configuration as a panel edited it, starting from a copy of the
  // engine's: it replaces the engine's whole and the engine takes it up.
  void ApplySettings(const BoardConfig& settings);
  // A copy of the engine's configuration changed by edit, then applied.
  template <class Edit>
  void EditSettings(Edit&& edit) {
    BoardConfig settings = CurrentSettings();
    edit(settings);
    ApplySettings(settings);
  }
  // The settings were edited since they were last saved or loaded.
  void SettingsEdited();
  // How the tool bar shows (the settings' display choice in the low byte,
  // the window's own bits above it).
  void SetToolDisplay(std::int32_t display);
  // The grid shown or not: kept in the board's configuration and redrawn.
  void ShowGrid(bool on);
  // How the program starts (the settings' start mode), the name new boards
  // take, and the switches a board stores in its header.
  void SetStartMode(std::int32_t mode);
  void SetNamePrefix(const std::string& prefix);
  void TakeBoardSwitches(bool hideRunErrors, bool showCalcErrors, bool noSpaceKeyPaging, bool passwordOn);
  // A pen slot's settings (slot: tool code - 5); the caller redraws the
  // buttons when it is done.
  void SetPenSlot(std::size_t slot, std::uint8_t kind, std::int32_t size, std::int32_t color, std::int32_t options);
  void SetPenSize(std::size_t slot, std::int32_t size);
  void SetPenColor(std::size_t slot, std::int32_t color);
  // The information window's size (width << 16 | height) and the height of
  // its message pane, written into the board's configuration when changed.
  void SetInfoWindowSize(std::int32_t packed);
  void SetInfoWindowSplit(std::int32_t messageHeight);
  // The name this board shares under and whether the list shows it.
  void SetLinkName(const std::string& name, bool listed);
  // The sharing and file option bits.
  void SetNetOptionBits(std::int32_t bits);
  // The page list's window: shown bit and zoom rows, and where it stands.
  void SetPageListState(std::int32_t state);
  void SetPageListRect(const TConfigRect& rect);
  // The slide show's page time item and window choice.
  void SetSlideShowSettings(std::int32_t settings);
  // The board camera's default words.
  void SetCameraDefaults(const std::array<std::int32_t, 4>& words);
  // The table editor's size, kept for its next use.
  void KeepTableEditorSize(std::int32_t width, std::int32_t height);
  // A new text part goes where the pointer is.
  void PlaceTextAtPointer();
  // The rectangle the size dialog returned.
  void SetSizeDialogRect(const TRect& rect);
  // The text editor closed; the part it made last is forgotten.
  void EndTextEditing();
  void ForgetNewTextPart();
  // The part the last page turn carried stays where it is.
  void ForgetCarriedPart();
  // Renderings leave out the desktop and the drawing layer (the engine draws
  // a page itself); answers the setting before.
  bool SetOffscreenRender(bool on);
  // The window lets go of the board.
  void DetachBoard();
  // After a failure: no paint is under way any more.
  void EndPaints();

 private:
  const BoardConfig& CurrentSettings() const;

  TTmExeDM& Engine;
};
