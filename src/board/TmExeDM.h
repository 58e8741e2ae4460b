#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "board/BoardConfig.h"
#include "board/BoardMenu.h"
#include "board/BoardPress.h"
#include "board/ButtonArt.h"
#include "board/ClearAction.h"
#include "board/PageDecode.h"
#include "board/PenSample.h"
#include "board/PointD.h"
#include "board/PointerMode.h"
#include "board/QuickKind.h"
#include "board/ScissorsRegion.h"
#include "board/SnapshotState.h"
#include "board/SoftKeyboardState.h"
#include "board/ToolBarState.h"
#include "board/ToolButtonCode.h"
#include "board/EngineGestureFaces.h"
#include "board/EnginePointer.h"
#include "board/EngineWindowFace.h"
#include "board/gestures/ButtonGesture.h"
#include "board/gestures/FigureGesture.h"
#include "board/gestures/LayerMapping.h"
#include "board/gestures/PageTurn.h"
#include "board/gestures/PartDragGesture.h"
#include "board/gestures/PenSettings.h"
#include "board/gestures/StrokeGesture.h"
#include "board/gestures/StrokeTrace.h"
#include "board/gestures/SwipeGesture.h"
#include "board/gestures/ToolPlaneGesture.h"
#include "core/DirtyPieces.h"
#include "core/Img.h"
#include "core/Geometry.h"
#include "core/Rect.h"
#include "core/ZeroedBuffer.h"
#include "model/HitZone.h"
#include "model/ObjPageState.h"
#include "model/ObjRef.h"

class TObj;
class TDrawObjData;
class TTmDrawDataCache;
class TVFile;

// The board interaction engine. One instance for the whole process
// (`TmExeDM`, null while none exists). The board configuration's fields are
// the engine's own (BoardConfig).
//
// The engine works on the board image the main window renders (FrontImage)
// and on the front drawing layer of the board's current page (DrawBuffer, a
// plane of one byte a pixel owned by the page's cache entry). Pixel bytes:
// bits 0-1 red, 2-3 green, 4-5 blue, 6-7 alpha level; a level v stands for
// v x 85; a byte below 64 is transparent.
class TTmExeDM : public BoardConfig {
 public:
  TTmExeDM();
  ~TTmExeDM();
  TTmExeDM(const TTmExeDM&) = delete;
  TTmExeDM& operator=(const TTmExeDM&) = delete;

  // What the main window and its panels set in the engine.
  TEngineWindowFace& Window() { return WindowFace; }
  // The board's settings, for a panel to copy, edit and hand back through
  // Window().ApplySettings.
  const BoardConfig& Config() const { return *this; }

  // ---- Engine life and board binding (TmExeDM.cpp) ----

  // Binds the engine to a board: reads or makes its configuration, drops the
  // previous board's cached drawings without writing them anywhere, and
  // leaves a 1 x 1 front image until the first ResizeBoard.
  void AttachBoard(TObj* board);
  // After the board turned from pageLeft to its current page: carries the
  // part selected in the run engine along to the new page (and takes back a
  // part carried onto the page left that was not used there), writes the old
  // page's drawing back, selects the new one and repaints what differs.
  void CarrySelectedPartToPage(TObj* part, int pageLeft);
  // The grid spacing the current pen snaps to, or 0.
  int GetPenGridSpacing() const;
  // Called after settings or parts change.
  void SettingsChanged() {}
  // Presents the area rect (board pixels) of a freshly rendered board image
  // (source holds it with its top-left pixel at rect's top-left corner; none
  // repaints from the front image). A new board size width x height first
  // resizes the front image, the drawing and the snapshot. A source that is
  // the whole front image anew gives its pixels instead of having them
  // copied, and holds the old ones afterwards.
  void ResizeBoard(TImg* source, const TRect& rect, std::int32_t width, std::int32_t height);
  // Adds rect, clipped to the front image, to the area waiting to be painted.
  void InvalidateBoardRect(const TRect& rect);

  // ---- Front drawing layer (DrawLayer.cpp, DrawSnapshot.cpp) ----

  // The page's cache entry, from the cache (made most recent) or loaded; at
  // most 12 entries are kept unless more are locked. Not locked. None without
  // a board or for a page the board does not have.
  TTmDrawDataCache* GetPageDrawData(int page);
  // Makes the entry of the board's current page current (locked), at the
  // plane size, and points DrawBuffer at its plane.
  TTmDrawDataCache* SelectPageDrawData();
  // Writes the current page's drawing back when it changed.
  void SaveCurrentDrawData();
  // Draws the part as the board shows it into the front drawing of page (-1
  // the current page), reduced to the layer's colours; transparency: the
  // background-removal flags applied to the part's picture first.
  void DrawPartIntoLayer(TObj* part, int transparency, int page);
  void SaveAllDrawData();
  // Writes back (unless discard) and frees every cache entry.
  void FreeDrawDataCaches(bool discard);
  // Every cached plane becomes clean and transparent (a whole board replaced
  // the open one).
  void ClearAllDrawDataCaches();
  // Size of the planes of the board's pages: the board size, doubled in
  // high-resolution mode where the doubled plane is possible; 0 x 0 when no
  // plane of the board size is possible.
  void DrawPlaneSize(std::int32_t& width, std::int32_t& height) const;
  // Clears the current page's drawing (keeping a snapshot), when it holds
  // anything; answers whether it did.
  bool ClearPageDrawingIfAny();
  // The current page's drawing holds no pixel (or there is none).
  bool DrawingIsEmpty() const;
  // Whether a page of the memory a stroke on the current page writes (its
  // planes, the snapshot and the stroke trace) was never brought in.
  bool DrawingMemoryCold() const;
  // Brings that memory in, a few pages, until the deadline has passed (one
  // page at least); true while some remains. Nothing drawn changes.
  bool WarmDrawingMemory(std::chrono::steady_clock::time_point deadline);

  // The one-step snapshot of the current page's drawing.
  TSnapshotState& Snapshot() { return SnapshotHeld; }
  const TSnapshotState& Snapshot() const { return SnapshotHeld; }
  void InvalidateSnapshot() { SnapshotHeld.SnapshotValid = 0; }
  void EnsureSnapshotBuffers();
  // Copies what changed since the last snapshot (SnapshotDirtyRect and
  // StrokeRect) into the snapshot.
  void SaveDrawSnapshot();
  void SaveFullDrawSnapshot();
  // Swaps the drawing and the snapshot: a second restore undoes the first.
  void RestoreDrawSnapshot();
  void RestoreSnapshotForPenTools();
  // Copies the snapshot back into the drawing and keeps it.
  void RevertToDrawSnapshot();
  // Repaints the area where the drawing and the snapshot differ.
  void InvalidateSnapshotDifference();
  // Tells the change hub that the current page's drawing changed in rect
  // (window pixels; none: the whole page); the rectangle joins StrokeRect.
  // Reports that a hold kept back go first.
  void ReportDrawingChange(const TRect* rect, bool erase);
  // While held, the changes a stroke's moves collect wait, in order, and
  // reach the change hub when the last hold ends: the window holds them
  // while it handles a move, so that the move's pixels are shown before the
  // journal, the recorders and sharing take their copies.
  void HoldDrawingReports() { ++DrawingReportHolds; }
  void EndDrawingReportHold();

  // ---- Drawing-layer primitives (DrawPrimitives.cpp, FloodFill.cpp, ClearDrawing.cpp, PageDecodeCache.cpp) ----

  // Marks (OR 3) the area around pixel (x, y) that the traced line (bytes of
  // 192 and above) encloses, in a plane of DrawWidth x DrawHeight; answers
  // the number of bytes marked.
  std::int64_t FillEnclosure(std::span<std::uint8_t> trace, std::int32_t x, std::int32_t y);
  // Bucket fill of DrawBuffer: the area around (x, y) whose composed colour
  // is close to seed gets the ink byte, FillMask 255 and its changed flag;
  // FillBounds becomes the filled box. Answers the number of pixels written.
  std::int64_t FloodFill(std::int32_t x, std::int32_t y, std::uint8_t ink, std::uint32_t seed);
  // The board's colour (ARGB) under a plane pixel with the pixel composed
  // over it; 0 outside the plane.
  std::uint32_t ComposedColorAt(std::int32_t x, std::int32_t y) const;
  // Whether the bucket treats two ARGB colours as the same.
  static bool ColorsClose(std::uint32_t a, std::uint32_t b);
  // ORs 0x80 into the mask bytes up to two pixels around every filled (255)
  // one.
  static void DilateFillMask(std::vector<std::uint8_t>& mask, std::int32_t width, std::int32_t height);
  // Pixels marked only by DilateFillMask (0x80) that are not opaque take the
  // ink's colour, opaque.
  void ApplyFillEdge(const std::vector<std::uint8_t>& mask, std::int32_t width, std::int32_t height, std::uint8_t ink);

  // Clears the current page's drawing (keeping a snapshot) when it holds
  // anything: 1, else 0.
  int ClearPageDrawing();
  // The page actions of the eraser panel and of button commands.
  void ClearDrawing(TClearAction action);
  // Menu item "前面を全てクリア".
  void ClearDrawDataMItemClick();
  // Removes the parts that which picks from the board's current page.
  void RemovePageParts(bool (*which)(const TObj& part));
  // The board's background picture of its current page becomes transparent.
  void ClearBackgroundPicture();
  // The picture and the background parts (drag mode 6 and up) of the board's
  // current page go; the board repaints whole.
  void ClearPageBackground();
  // The drawing becomes the page's background picture and the picture the
  // drawing (in four levels a channel); a page without a picture of its own
  // (see-through, presentation, camera) is left alone.
  void SwapDrawingAndBackground();

  // A line drawn by a statement: ink below 0 erases; width in plane pixels.
  void DrawLineOnPage(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t ink,
                      std::int32_t width);
  void PlotLinePoint(std::int32_t x, std::int32_t y, bool first);

  // Composes the stored drawing of a page of board over image (when given),
  // scaled to the image; the decoded plane stays in PageDecodeCache.
  void DrawPageDrawData(TObj* board, TImg* image, int page);
  // The stored drawing of a page of board scaled to width x height (a clear
  // plane when it has none), held in PageDecodeCache; null when no such
  // plane can be had.
  std::uint8_t* GetScaledPageDrawData(TObj* board, std::int32_t width, std::int32_t height, int page);

  // When not empty, the plane the brush writes instead of DrawBuffer, laid
  // out like the drawing's plane block (changed flags at ChangedPlaneOffset).
  std::vector<std::uint8_t> BrushTarget;
  // Marks (255) of the pixels the last bucket fill wrote, and their box.
  // The stored page drawing decoded last.
  TPageDecode& PageDecode() { return Decoded; }
  const TPageDecode& PageDecode() const { return Decoded; }
  std::vector<std::uint8_t> FillMask;
  TRect FillBounds;
  // A dab changed at least one byte.
  std::uint8_t PixelsChanged = 0;

  // ---- Pages with their drawing (PageDrawing.cpp) ----

  // The board's pages carry their drawing in the streams "DrawData.<page>":
  // these operations move the streams with the pages. Each writes back and
  // drops the page drawing cache first, whose entries are keyed by page.

  // Inserts a page after the part's current page (none: the board), a copy
  // of it or a blank one; at most 1000 pages.
  void InsertPage(TObj* part, bool copy, bool goTo, bool keepBackground);
  void DeleteCurrentPage();
  // Before count pages are inserted at from: the drawings of the pages from
  // there on move up by count, the cached drawings written back and freed.
  void MakeRoomForPageDrawings(int from, int count);
  // target -1: one page forward or back; past the last page: the last.
  void MoveCurrentPage(bool forward, int target);
  // The page edit operations on pages first..last: 0 move them to start at
  // third, 1 shuffle them in groups of third pages, 2 delete them, 3 make a
  // board of them (CopyPagesAsBoard). Page numbers are clamped to the board.
  void ApplyPageEdit(int operation, int first, int last, int third);
  // A new board holding a copy of pages first..last with their drawings.
  std::unique_ptr<TObj> CopyPagesAsBoard(int first, int last);
  // The board made of the listed pages, in order (a page may repeat), each
  // with its parts, name, time, effect, picture and drawing; an empty list
  // changes nothing.
  void RebuildFromPageList(const std::vector<int>& pages);
  // The pages from first on in random order, each with its drawing.
  void ShufflePagesFrom(int first);
  // Writes back and frees the page drawing cache (before stream names change).
  void SaveAndFreeDrawDataCaches();
  // The next-page action: the board steps one page on, and from its last
  // page it goes to a new blank page (with the background carried over
  // unless the sharing options say otherwise).
  void NextPage();

  // ---- Adding parts from the board (AddParts.cpp, TextTemplate.cpp, TypeChar.cpp, CarryPart.cpp) ----

  // The kinds AddNewPart makes.
  enum class TNewPartKind : std::int32_t {
    Text = 1,
    Sound = 3,
    ScreenRecording = 5,
    Table = 6,
    ScreenCapture = 8,
    Record = 10,
  };
  // A new part of the kind on the board shown, or in the selected part with
  // asChild.
  void AddNewPart(TNewPartKind kind, bool asChild);
  // The text part whose attributes a new text part under parent copies: a
  // visible text part of the parent's page (or the page before), else the
  // board's own template.
  TObj* GetTextTemplatePart(TObj* parent);
  // A new text part under parent from the board part's template; reporting
  // it is the caller's.
  TObj* NewTextPart(TObj* parent);
  // A character typed on the board: into a text part, or a new text part
  // for a printable one.
  void TypeCharOnBoard(TObj* part, char32_t character);
  // The text after one Backspace: CR LF goes as a pair once the text holds
  // three characters or more; otherwise the last character goes.
  static std::string Backspaced(const std::string& text);
  // A copy of a template under parent's current page, without connectors,
  // children, statements of substance or run state, on its first page;
  // rename gives it a name starting with "Text".
  TObj* CopyTextTemplate(TObj* model, TObj* parent, bool rename);
  // The template's streams as the configuration holds them go into the
  // template part (each when given), which reloads its settings; and back.
  void LoadTextTemplateStreams(bool text, bool effect);
  void KeepTextTemplateStreams();
  // Command 72.
  void CarryPartToNextPage(TObj* part, TObj* target);
  // The part, moving out of source's frame into the board part, keeps its
  // look.
  void KeepAppearanceOnReparent(TObj* part, TObj* source);

  // The text part handed to the text editor, the text part made last, and
  // the one typed into last.
  TObjRef TextEditorPart;
  TObjRef LastNewTextPart;
  TObjRef LastTypedPart;
  // -2 edit an existing part; kFromTemplate added when the part is a fresh
  // copy of a template (the editor then starts from an empty text).
  std::int32_t TextEditorMode = 0;
  static constexpr std::int32_t kFromTemplate = 0x1000000;
  // Where a new text part goes: the text pen's last stroke, or the pointer
  // (window pixels).
  TRect LastStrokeRect;

  // ---- Board menu, menu commands and shortcut keys (BoardMenu.cpp, BoardMenuPopup.cpp,
  // MenuCommands.cpp, MenuChanges.cpp, ShortcutKeys.cpp, EditTextPart.cpp) ----

  // The board's pop-up menu; its page items are rebuilt each time it opens.
  TMenuItem TmPopupMenu = MakeBoardMenu();
  // The part the menu acts on: the selected part when it lies in the board
  // part, else the board part.
  TObj* MenuTargetPart() const;
  // Whether the colour dialog takes the part (the board only in the editor).
  static bool ColourEditable(const TObj* part, const TObj* board, bool editor);
  // Prepares the menu as it opens.
  void TmPopupMenuPopup();
  // The action of a chosen item.
  void MenuItemClick(const TMenuItem& item);
  // Key down, key up and characters on the board (source 0 the main window,
  // 3 a dialog forwarding its keys, 4 one with its forwarding flag); true
  // when handled.
  bool HandleShortcutKey(int key, std::uint16_t shift, int source, TObj* part);
  bool HandleFunctionKey(int key, std::uint16_t shift, int source, TObj* part);
  bool DoMenuCommand(char32_t character, int source);
  // Command 66: picks or makes the text part to edit and posts the text
  // editor (pen value 0 for none).
  void EditTextPart(std::int32_t penValue);
  // Command 26: a layer, opacity, rotation or scale item on the part.
  void ApplyMenuChange(TMenuItemId item, TObj* part);
  // Command 32: bakes the target part's scale (and rotation), or asks for the
  // size dialog.
  void ApplyMagnification(TMenuItemId item);
  void PageMenuItemClick(int page);
  // The layer, opacity, rotation and scale items: command 26 (27 for the
  // size dialog).
  void ChangeMItemClick(TMenuItemId item);
  void HintWinMItemClick();
  void ZoomMItemClick(TMenuItemId item);
  void GridMItemClick();
  // Shows or hides the tool-button bar.
  void ToggleToolButtons();
  void NextPageMItemClick();
  // The page list item: a running page animation of the board stops first.
  void PageDialogMItemClick();

  // The shift state of the last key down.
  std::uint16_t KeyShift = 0;
  // The table editor's size, kept between uses.
  std::int32_t TableEditorWidth = 400;
  std::int32_t TableEditorHeight = 300;
  // The rectangle the size dialog returned last.
  TRect SizeDialogRect;
  // The window mode and page background the command dialog chose; -1 none.
  std::int32_t ChosenWindowMode = -1;
  std::int32_t ChosenPageMode = -1;

  // ---- Board configuration and settings files (TmExeDMConfig.cpp) ----

  // At attach: reads the board's configuration stream, or makes one from the
  // current settings file and the defaults and stores it; then makes the
  // configured start tool current.
  void LoadBoardConfig(TVFile& boardStream);
  // Reads the byte format from the stream's position. A count out of range
  // stops the read (false); what was read before it is kept.
  bool ReadBoardConfig(TVFile& stream);
  // Writes the byte format at the stream's position; 0.
  int WriteBoardConfig(TVFile& stream);
  // The configuration's switches go to the main window and into the board
  // container's header (flags, hint level, JPEG quality, password, hint
  // font); a drawing plane of the wrong size for the drawing resolution is
  // made again.
  void ApplyBoardConfig();
  // Replaces the board's own configuration stream by the configuration.
  void WriteBoardConfig();
  // kind -1 keeps the current settings path; 0, 1, 2 make the standard,
  // simple-mode or hints-shown settings file current.
  void ResetBoardConfig(bool takeMonitorSize, int kind);
  // path: "" / "*" / "*2" for the standard files, or a file. False (with the
  // message) when the file could not be written; the old file stays.
  bool SaveSettingsFile(const std::string& path);
  // path: "" or a missing file for the standard file. Without full, the board
  // size, monitors and window rectangle keep their values.
  void LoadSettingsFile(const std::string& path, bool full);
  int ReadStartMode(const std::string& path);
  void WriteStartMode(const std::string& path, int mode);
  // The standard settings file of a kind (0-2) in the data folder.
  static std::string StandardSettingsPath(int kind);

  // ---- Pointer press, move, release and stroke finishing (PointerPress.cpp, StrokeMove.cpp, PointerRelease.cpp,
  // StrokeFinish.cpp, ToolPlaneFinish.cpp, the gestures and what they are handed (EngineGestureFaces.cpp),
  // QuickButtonState.cpp) ----

  using TPointD = ::TPointD;

  // Press on the board while it is edited (the sample's buttons 1, 2, 4
  // or-ed, or 256 for a press a function key synthesised, its x then
  // carrying the tool-button code). True: the engine took the press.
  bool PointerDown(const TPenSample& sample, TObj* part);
  // Every pointer move over the board, pressed or not; true: the move belongs
  // to the engine.
  bool PointerMove(const TPenSample& sample, TObj* part);
  // Ends what the press started (buttons 256: a release a function key
  // synthesised, x carrying the button code).
  bool PointerUp(const TPenSample& sample, TObj* part);
  // The same for a mouse at a whole point, now (x, y: window client pixels).
  bool PointerDown(double x, double y, int buttons, TObj* part) {
    return PointerDown(TPenSample::Now(x, y, buttons), part);
  }
  bool PointerMove(double x, double y, int buttons, TObj* part) {
    return PointerMove(TPenSample::Now(x, y, buttons), part);
  }
  bool PointerUp(double x, double y, int flags, TObj* part) { return PointerUp(TPenSample::Now(x, y, flags), part); }

  // Tools.
  void SetCurrentTool(ToolButtonCode code);
  // The current tool's pen as a press hands it to the gesture it starts.
  TPenSettings PenSettings() const;
  void SelectTool(ToolButtonCode code);
  // The current pen slot's kind; None when no pen slot is current.
  TPenKind CurrentPenKind() const;
  // Drawn width of a tool in drawing-plane pixels.
  double PenWidth(ToolButtonCode tool) const;
  int EraserWidth() const;
  // The plane byte of a colour 0x00RRGGBB: opaque, two bits a channel.
  static std::uint8_t LayerCode(std::int32_t color);
  void UpdateGrid();
  bool IsOnToolButton(double x, double y) const;
  // The part's bounds as the board shows them, in screen pixels; centred: a
  // 32-pixel square around their centre instead, except for a text part
  // written horizontally.
  TRect PartScreenRect(TObj* part, bool centred) const;
  // Code of the first bar slot whose rectangles hold the point; None when
  // none does, the bar is hidden or the selected part covers the point.
  ToolButtonCode ToolButtonAt(double x, double y) const;

  void PostPendingGesture(bool forced);
  // The page-number drag on the bar stops where it is.
  void CancelPageNumberDrag();
  // Command 46: ends a page turn by an arrow swipe.
  void TurnPageBySwipe(bool forced);
  void ShowPageQuickButtons();

  // Stroke endings: the eraser's click, and the pens' endings of what the
  // stroke left.
  void EndStroke(const TPenSample& sample, TStrokeResult stroke);
  void FinishPenStroke(double x, double y, int now, TQuickKind closedQuickKind, std::int64_t d2,
                       const TStrokeResult& stroke);
  void FinishStroke(double x, double y, int now, TQuickKind closedQuickKind, std::int64_t d2,
                    const TStrokeResult& stroke);
  bool IsFoldedStraightStroke();
  // Command 36 with argument 2: the recognised folded line becomes a figure.
  void FoldedLineToFigure();
  static bool HasNonDrawingContent(TObj* part);
  void SetUndoRedoState(bool undo, bool redo);

  // Coordinate helpers: window pixels to board pixels (through the zoom view)
  // and board pixels to drawing-plane pixels.
  TLayerMapping Mapping() const;
  bool IsZoomed() const;
  TPointD WindowToBoard(double x, double y) const;
  TPointD BoardToPlane(const TPointD& b) const;
  // A rectangle of window pixels as the drawing-plane pixels it covers, grown
  // by one pixel against truncation, clipped to the plane.
  TRect WindowRectToPlane(const TRect& rect) const;

  // The pen and eraser stroke, and the brush the tool-plane strokes share.
  TStrokeGesture Stroke;
  // The figure pen's figure in progress.
  TFigureGesture Figure;
  // The selected part dragged, and the copy carried out of it.
  TPartDragGesture PartDrag;
  // The board drags the selected part again, as a part dragged out of the
  // window comes back; the cursor stays as it is.
  void ResumePartDrag();
  // A press on the tool-button bar.
  TButtonGesture Bar;
  // The magnifier, scissors and bucket strokes into the tool plane.
  TToolPlaneGesture ToolPlane;
  // What the gestures are handed of the engine: the drawing layer with the
  // stroke's trace, the dirty areas, the press, the bar.
  TEngineGestureFaces& GestureFaces() { return Faces; }
  // The last stroke's points (x, y, ... in tenths of plane pixels).
  const std::vector<std::int32_t>& LastStrokePoints() const { return StrokePoints; }
  // The page turn an arrow drag shows, handed to the swipe at its press.
  TPageTurn& PageTurnShown() { return PageTurn; }
  // The press under way and what the last one left.
  TBoardPress& Press() { return Pressed; }
  const TBoardPress& Press() const { return Pressed; }
  // The main window's pointer as the engine last saw it.
  TEnginePointer& Pointer() { return PointerSeen; }
  const TEnginePointer& Pointer() const { return PointerSeen; }
  // The region the last hiding-pen or scissors stroke handed to the cuts.
  TScissorsRegion& CutRegion() { return CutHeld; }
  const TScissorsRegion& CutRegion() const { return CutHeld; }

  // Collected changes kept back by a hold, as they would have been reported.
  struct TWaitingDrawingReport {
    const TObj* Board;
    int Page;
    TRect Rect;
    bool Erase;
  };
  void ReportWaitingDrawingChanges();


  // The snapshot, the pointer mode and the gesture of a press with the
  // current tool.
  void StartToolStroke(const TPenSample& sample);
  void CollectDrawingChange(const TRect& area);
  // Reports the collected drawing change; false when there was none.
  bool ReportDrawingDirtyRect();
  bool EndPress(bool result);
  TIntPoint OutsideCorner(const TRect& planeBounds) const;
  bool FillOutsideOfStroke(const TRect& planeBounds);
  void FillEnclosedArea(int weight, const TStrokeResult& stroke);

  // The endings of the tool-plane strokes (ToolPlaneFinish.cpp).
  void FinishToolPlane(const TPenSample& sample);
  void FinishMagnifier(double x, double y);
  void FinishScissors(double x, double y, const TToolPlaneStroke& stroke);
  void FinishBucket(double x, double y, int now, const TToolPlaneStroke& stroke);
  // The bucket's click fill of the drawing at a window point with its ink.
  void FillDrawingAt(double x, double y, std::uint8_t ink, std::uint32_t penColour, bool translucent);
  // The whole board drawn apart at the front image's size.
  std::unique_ptr<TImg> RenderWholeBoard() const;
  // A rectangle of window pixels as the board pixels it covers, grown by two.
  TRect BucketWindowRectToBoard(const TRect& rect) const;
  TRect BucketBoardRectToWindow(const TRect& rect) const;
  // Fills a rectangle (window pixels) with the current pen's colour: the
  // straight pens' ending.
  void FillRectWithPen(const TRect& rect);

  // Whether the pointer (window pixels) is on the selected part as drawn,
  // with a margin in pixels.
  bool IsOnSelectedPart(double x, double y, int margin) const;


  // ---- Scissors cuts, splits and conversions into parts (ScissorsCut.cpp, ScissorsCutParts.cpp,
  // CutCommands.cpp, SplitAlongLine.cpp, ConvertToParts.cpp, board/cut/) ----

  // The region of a cut: the area the stroke in CutMask encloses, or the
  // rectangle CutRect spans.
  enum class TCutRegion : std::int32_t { Freehand = 0, Rectangle = 1 };
  // Cuts the region out of the current page into one new image part. The
  // mask is taken out of the engine and freed on every way out. True when a
  // part was made or, in the tap case (freehand without either flag), a part
  // was selected.
  bool CutWithScissors(TCutRegion region, bool removeSources, bool hidingPart);
  // Commands 36 (arguments 0, 1 and 3) and 37 by their argument.
  void CutClosedStroke(int argument);
  void CutOpenStroke(int argument);
  // Puts the kept stroke back on the page and cuts the rectangle around it.
  void CutKeptStroke();
  // The largest pixel density (output pixels per board unit, at the plane
  // scales sx and sy) of part and its shown children where the cut's mask
  // touches them inside region (centred plane pixels) raises maxX and maxY.
  void MaxPartScaleInRegion(TObj* part, double sx, double sy, const std::vector<std::uint8_t>& mask,
                            const TRect& region, double& maxX, double& maxY);
  // Command 38: splits the movable parts the straight stroke in CutMask
  // crosses, or the page when it crosses none. True when a part was crossed.
  bool SplitPartsAlongLine();
  // The page becomes at most two image parts, one on each side of the line;
  // the mask stays its caller's.
  bool SplitPageAlongLine(const std::vector<std::uint8_t>& mask);
  // One image part for each cluster of the current page's drawing, which is
  // cleared; movable parts take drag mode 4, others stay fixed.
  void ConvertDrawingToPart(bool movable);
  // One image part for each cluster of the page's background picture and
  // background parts; the picture becomes transparent.
  void ConvertBackgroundToPart();

  // ---- On-screen keyboard of a table part (SoftKeyboard.cpp) ----

  using TSoftKeyboardMode = ::TSoftKeyboardMode;
  // Which keyboard is open, for which table, its picture and place.
  TSoftKeyboardState& SoftKeyboard() { return Keyboard; }
  const TSoftKeyboardState& SoftKeyboard() const { return Keyboard; }
  // key -1 opens the numeric pad and -2 the kana keyboard for a table part
  // (another table always starts with the numeric pad); a key index draws
  // that key pressed and the last one released (an index naming no key only
  // the last one). Answers the text the key types ("" for none).
  std::string DrawSoftKeyboard(TObj* table, int key);
  // A press at a client point inside the keyboard: the key edits the
  // table's selected cell.
  void SoftKeyboardKey(int x, int y);
  // The pointer was released: the key pressed last is drawn released.
  void RedrawSoftKeyboard();
  // A press at a client point: true when it lands on the keyboard and was
  // taken as a key.
  bool SoftKeyboardPress(int x, int y);
  bool IsOnSoftKeyboard(double x, double y) const;
  void CloseSoftKeyboard();
  // A press off the keyboard closes it, except one on a table that takes
  // typing in a grid (its release retargets the keyboard).
  void CloseKeyboardOnOutsidePress(TObj* hit);
  // Draws the keyboard's picture over the painted area t.
  void PaintSoftKeyboard(TImg& t, const TRect& area) const;

  // ---- Quick pop-up buttons (QuickButtonState.cpp, QuickButtonActions.cpp,
  // QuickButtonFaces.cpp, KeptStroke.cpp) ----

  static constexpr int kMaxQuickButtons = 8;
  struct TQuickButtons {
    TQuickKind Kind = TQuickKind::None;
    int Count = 0;
    // The button being pressed, -1 when none.
    int PressedIndex = -1;
    // The pointer position the buttons were shown for (window pixels).
    TPointD Anchor;
    // Millisecond of day when shown, bit 0 set; 0 when not timed.
    int ShownTime = 0;
    std::array<TRect, kMaxQuickButtons> Rects{};
    TRect Union;
    // Leaving it (with no press) hides the buttons.
    TRect HoverArea;
    TRect ShownStrokeRect;
  };
  TQuickButtons QuickButtons;
  // The pen or eraser the next-pen button offers.
  ToolButtonCode NextPenCode = ToolButtonCode::Pen0;

  // Shows the buttons of a kind near a point (window pixels).
  void ShowQuickButtons(TQuickKind kind, double x, double y);
  void HideQuickButtons();
  // The buttons a tap (on the part, or on none) offers.
  void PopUpQuickButtons(TObj* tapped, double x, double y);
  bool IsOnQuickButton(double x, double y) const;
  // The index of the first quick button holding the point, or -1.
  int QuickButtonAt(double x, double y) const;
  // The button under the point becomes the pressed one.
  void PressQuickButtonAt(double x, double y);
  // The action of the pressed button of a release.
  void ReleaseQuickButton();
  // The part buttons' actions on the selected part (count 5 or 6 buttons).
  void ActOnSelectedPart(int index, int count, const TPointD& anchor);
  // The pen or eraser offered after code: the next pen slot, or the eraser
  // when the bar holds none.
  ToolButtonCode NextPenAfter(ToolButtonCode code) const;
  // The button's hint, empty when it has none.
  std::string QuickButtonHint(int index) const;
  // Draws the face of a button into a 50 x 50 image.
  void DrawQuickButtonFace(TImg& face, int index, bool pressed) const;
  void PaintQuickButtons(TImg& t, const TRect& area) const;

  // The region of the stroke just drawn, in drawing-plane pixels, with the
  // drawing's bytes after and before it (KeptStroke.cpp).
  struct TKeptStroke {
    std::int32_t PlaneWidth = 0;
    std::int32_t PlaneHeight = 0;
    TRect Region;
    std::vector<std::uint8_t> After;
    std::vector<std::uint8_t> Before;
  };
  TKeptStroke KeptStroke;
  // Takes the region where the drawing and its snapshot differ; with the
  // outline, the stroke's outline becomes the cut mask first.
  void KeepStrokeRegion(bool withOutline);
  // The stroke's outline closed from its press to its last point, into
  // CutMask, and CutRect.
  void MakeStrokeOutline();
  // Takes the kept stroke off the page; the one-step restore brings it back.
  void RemoveLastStroke();

  // ---- State shared by the whole engine ----


  // The page drawing cache, most recently used first.
  std::vector<std::unique_ptr<TTmDrawDataCache>> DrawDataCaches;
  // Entry of the board's current page; holds one lock.
  TTmDrawDataCache* CurrentDrawDataCache = nullptr;
  // Distance from a pixel of DrawBuffer to its changed flag.
  std::int64_t ChangedPlaneOffset = 0;


  // The board root; owned by the main window.
  TObj* BoardPart = nullptr;
  // Board-sized copy of the rendered board; bounds (0, 0, width, height).
  std::unique_ptr<TImg> FrontImage;
  // The current page's drawing: the colour plane of CurrentDrawDataCache.
  std::uint8_t* DrawBuffer = nullptr;
  std::int32_t DrawWidth = 0;
  std::int32_t DrawHeight = 0;
  // Raised while the board is painted or a rendered area presented; the main
  // window's idle work and the run step wait while it is not 0.
  int PaintNesting = 0;
  // The part of FrontImage shown in the window.
  TRect ViewRect;
  // Area of FrontImage waiting to be painted, when DirtyRectValid, as the
  // pieces it was added in, painted each on its own.
  std::uint8_t DirtyRectValid = 0;
  TDirtyPieces DirtyPieces;

  // The current tool: the magnifier, the scissors, the arrow, the eraser or
  // a pen slot; a bar command button while it is held.
  ToolButtonCode CurrentTool = ToolButtonCode::Eraser;
  // The tool current at the last press (scissors to the pen slots).
  ToolButtonCode PreviousTool = ToolButtonCode::Eraser;
  ToolButtonCode LastPenSlot = ToolButtonCode::Pen0;
  // Size of the board image last presented.
  std::int32_t BoardWidth = 0;
  std::int32_t BoardHeight = 0;
  // The current page's drawing changed since it was last written back.
  std::uint8_t DrawingChanged = 0;
  // A changed drawing was written into the board since it was attached.
  std::uint8_t DrawingWritten = 0;
  // The part the last page turn carried to its new page, with its page state
  // at that moment; the next turn takes it back when it was not touched.
  TObjRef CarriedPart;
  // The settings dialog changed a setting since the configuration was loaded.
  std::uint8_t SettingsModified = 0;
  // A detached text part whose attributes new text parts take, with the
  // contents of its text and effect streams as stored in the configuration.
  std::unique_ptr<TObj> TextTemplatePart;
  std::vector<std::uint8_t> TextTemplateStream;
  std::vector<std::uint8_t> TextTemplateEffect;

  // ---- Tool buttons, hover, zoom and overlays (ToolButtons.cpp, ToolButtonFaces.cpp,
  // ToolButtonLiveFaces.cpp, ToolButtonHints.cpp, ToolButtonCursor.cpp, ToolBarLayout.cpp,
  // Overlays.cpp, OverlayGrid.cpp, Zoom.cpp, HoverState.cpp) ----

  using TSlotTransform = ::TSlotTransform;
  // The bar's art, faces, places and live states.
  TToolBarState& ToolBar() { return ToolBarShown; }
  const TToolBarState& ToolBar() const { return ToolBarShown; }

  // The slot model of the bar. Codes live in ButtonCodes (the configuration).
  // First slot holding the code, or -1.
  int FindButtonSlot(ToolButtonCode code) const;
  int IsButtonDown(ToolButtonCode code) const;
  // state 0 or 1, or -1 to toggle; repaints the slot when it changes.
  void SetButtonDown(ToolButtonCode code, int state);
  void InvalidateToolButton(ToolButtonCode code);
  // The pen slot after the current tool's (wrapping round) becomes current.
  void SelectNextPenSlot();
  // Index of the code's face in ButtonFaces (2 x slot, + 1 pressed), or -1.
  int SlotFaceIndex(ToolButtonCode code, bool pressed) const;
  // A button's height in board units.
  int ButtonSizeInBoardUnits() const;
  void ShowToolButtons(bool show, bool forgetShortDelay);
  // Every 200 ms or so from the main window's idle check: hides the bar once
  // the pointer has stayed away from it long enough, shows it again when the
  // pointer comes back.
  void CheckToolButtonsIdle();
  // Whether CheckToolButtonsIdle may still change something with no event
  // coming: a cursor or buttons that are to hide in a while.
  bool ToolButtonsIdleCheckDue() const;
  // Whether the point lies on the bar's side of the board.
  bool IsNearToolButtons(std::int32_t x, std::int32_t y) const;
  // Code of the first slot whose rectangles hold the point; None when none.
  ToolButtonCode ToolButtonAt(std::int32_t x, std::int32_t y) const;

  // Faces (ToolButtonFaces.cpp, ToolButtonLiveFaces.cpp).
  void RenderToolButtons();
  void RefreshToolButtons();
  // One atlas cell (0-17), or a copied button image for cells of 100 and up,
  // into a 50 x 50 image; other sizes are left alone.
  void RenderAtlasFace(int cell, TImg& target) const;
  // Button image index over target; pressed picks the pressed picture.
  void DrawButtonImage(TImg& target, int index, bool pressed) const;
  // time in 1/100 s, -1 idle, -2 just started.
  void UpdateRecordButton(int time, bool repaint);
  void RedrawZoomButton();
  // refresh: only when the zoomed state differs from the one last rendered.
  void RenderZoomButton(bool refresh);
  void RenderPageNumberButton();
  void RefreshPageNumberButton();
  void SetPageNumberHighlight(bool on);
  void UpdatePageDownButton();
  // Scissors tint of part painting: 0xFF0000 while the scissors are current.
  void UpdateCutterTint();
  // One face of a pen slot.
  void RenderPenFace(ToolButtonCode pen, TImg& face, bool pressed) const;
  void ComposeRecordFace(TImg& normal, TImg& pressed) const;
  void RenderPageNumberFaces(TImg& normal, TImg& pressed) const;
  void RenderPageDownFaces(TImg& normal, TImg& pressed) const;
  // Builds CurrentHint for a button code (NotOnBar: the current tool's text
  // alone) and the part under the pointer.
  void GetButtonHint(ToolButtonCode code, TObj* part, std::int32_t x, std::int32_t y);

  // Chooses the cursor for the current tool and the pointer's position
  // (PointerX, PointerY) into WindowCursor and builds the hint; false when
  // no cursor was chosen and force is clear (the cursor is left then).
  bool UpdateToolCursor(bool force, TObj* part);


  // Painting (Overlays.cpp, OverlayGrid.cpp, ToolBarLayout.cpp).
  // Paints the pending area, each of its pieces on its own; the pictures go
  // to the screen, and the last one painted in a picture of its own (bounds:
  // its piece) is handed back, none when there was none.
  std::unique_ptr<TImg> PaintDirtyRect();
  // Adds to the pending area without asking for a pass.
  void AddDirtyArea(const TRect& area);
  // The pending area in pieces; nothing is pending afterwards.
  TDirtyPieces TakeDirtyArea();
  // Paints one area of the board with every overlay and presents it in the
  // main window; the picture is handed back too, unless it was painted
  // straight into the window's picture (BoardPictureFor). The message pump
  // is blocked throughout.
  std::unique_ptr<TImg> PaintBoard(const TRect& rect);
  // A rectangle of board pixels as front-image pixels through the view; with
  // mark, the page's drawing counts as changed and the area is repainted.
  TRect InvalidateViewRect(const TRect& rect, bool mark);
  // Grows a stroke's rectangle by the brush margin and repaints it.
  void InvalidateStrokeRect(TRect& rect);
  void PlaceToolButtons();
  // Repaints the rectangles the first count buttons stand in, in both places.
  void InvalidateToolButtonRects(int count);
  // Moves the bar to the layout position nearest the drop point.
  int DockToolButtons(std::int32_t px, std::int32_t py);

  // Steps of a paint: the sliding page of a page turn (false when not
  // turning), the parts drawn over the board, the grid, the bar.
  bool PaintPageTurn(TImg& t, const TRect& area) const;
  // The grid style shown (-1 none) and whether connectors show with it.
  int ChooseGridStyle(bool& connectors) const;
  void PaintParts(TImg& t, const TRect& area, bool turning, bool connectors);
  void PaintGrid(TImg& t, const TRect& area, int style) const;
  void PaintToolButtonFaces(TImg& t, const TRect& area) const;


  // Zoom (Zoom.cpp).
  // One step in or out around a client point, or a page turn by the wheel.
  void ZoomStep(bool in, std::int32_t x, std::int32_t y, bool forced);
  void ZoomToWholeBoard();
  // factor -1 asks for the current factor; else zooms keeping board point
  // (dx, dy) (board units from the centre) under client point (bx, by).
  double ZoomToFactor(double factor, std::int32_t bx, std::int32_t by, double dx, double dy);
  void StoreViewFraction(const TRect* rect);
  // The main window's idle pass: a pending view becomes the view.
  void ApplyPendingView();

  TRect PendingViewRect;
  TObj* PendingViewSource = nullptr;
  bool ViewMovePending = false;

  // Hover and page turn (HoverState.cpp).
  // The pointer at client (x, y) with no button down, over part (or none)
  // in zone hitZone of it.
  void PointerHover(std::int32_t x, std::int32_t y, TObj* part, THitZone hitZone);
  // A page turn by an arrow drag begins at a client point: direction 1 to
  // the next page, 2 to the previous one.
  void BeginPageTurnDrag(std::int32_t x, std::int32_t y, int direction);
  void UpdateZoomState();

  std::unique_ptr<TImg> PageTurnImage;
  std::uint8_t ZoomCaptured = 0;

  // ---- Board image and drawing layers read by renderings (TmExeDMLayers.cpp) ----

  // Composes the drawing layer of a page of the engine's board (-1: its
  // current page) over image, scaled to the image's size.
  void ComposeDrawData(TImg& image, int page);
  // Composes the drawing of the board's current page over image, whose bounds
  // are board coordinates centred on the board (nearest layer pixel).
  void ComposeDrawDataIntoRegion(TImg& image);

  // Set while the engine renders its own page image: renderings then add
  // neither the desktop nor the drawing layer themselves.
  bool OffscreenRender = false;

  // ---- What the part tree asks of the engine (TmExeDMPartTree.cpp) ----

  // The drawing layer of a page of the board root over img: the live layer
  // when the engine holds that board, else the one stored in the board.
  // False while the engine renders for itself or holds no board.
  bool PaintPageLayer(TObj* root, TImg& img, int page);
  // The live drawing over img, which covers a region of the shown board.
  void PaintDrawingIntoRegion(TImg& img);
  // Before the board root is saved: the drawing layers of the board the
  // engine holds and the board configuration go into the root's container.
  void WriteBoardState(TObj* root);
  // The scissors are chosen or connectors snap to the grid: local parts show.
  bool LocalPartsShown() const;

 private:
  // The faces are the engine's own answers to its gestures.
  friend class TEngineGestureFaces;
  // The window's face keeps the engine's follow-ups of what the window sets.
  friend class TEngineWindowFace;

  // Ink and width of the statement line being drawn.
  std::int32_t PenLineInk = 0;
  std::int32_t PenLineWidth = 0;
  // The arrow's page-turn swipe.
  TSwipeGesture Swipe;
  // Drawing change not yet reported to the change hub (window pixels), and
  // the run engine's step when it was started.
  TRect DrawingDirtyRect;
  std::uint32_t DirtyStamp = 0;
  std::vector<TWaitingDrawingReport> WaitingDrawingReports;
  int DrawingReportHolds = 0;
  // Colour of the current pen for overlays.
  std::uint32_t PenARGB = 0;
  // While set, the bucket reads the board's colours here instead of the
  // front image.
  const TImg* FillBoardImage = nullptr;
  // The grid last applied (style -1: none), to notice changes.
  int GridStyleShown = -1;
  TGridRow GridValuesShown;
  bool GridConnectorsShown = false;
  // Widths by size index: eraser, thin pens, wide pens, area pens.
  std::array<double, 10> EraserWidths{1, 2, 4, 8, 12, 16, 20, 24, 28, 32};
  std::array<double, 8> PenWidthsThin{1, 1.5, 2, 3, 5, 10, 20, 30};
  std::array<double, 8> PenWidthsWide{1, 2, 3, 5, 10, 20, 40, 2};
  std::array<double, 8> PenWidthsArea{10, 15, 20, 25, 30, 35, 40, 45};
  // The carried part's page state when the last turn carried it.
  TObjPageState CarriedState;
  // The view a pending view move started from.
  TRect ViewBaseRect;

  TBoardPress Pressed;
  TEnginePointer PointerSeen;
  TToolBarState ToolBarShown;
  TSoftKeyboardState Keyboard;
  TSnapshotState SnapshotHeld;
  TScissorsRegion CutHeld;
  TPageDecode Decoded;

  // Union of every drawing change reported to the change hub.
  TRect StrokeRect;

  TEngineGestureFaces Faces{*this};
  TEngineWindowFace WindowFace{*this};
  // The trace of the current stroke's centre line, allocated with the
  // snapshot.
  TStrokeTrace StrokeTrace;
  // The last stroke's points and the one's before (x, y, ... in tenths of
  // plane pixels; a folded line as two points and a flag).
  std::vector<std::int32_t> StrokePoints;
  std::vector<std::int32_t> LinePoints;
  TPageTurn PageTurn;

  void MakeTextTemplatePart(bool fresh);
  // A new board size: front image, drawing, snapshot and view follow it.
  void AdoptBoardSize(std::int32_t width, std::int32_t height);
  // Brings the entry to the plane size; a changed drawing is written back
  // before it is resampled.
  void FitPlaneSize(TTmDrawDataCache& entry);
  // Fresh snapshot and trace blocks for the plane size.
  void NewSnapshotBuffers();
  // The whole colour plane into the snapshot (its size matches).
  void CopyWholePlaneToSnapshot();
  // Repaints where the drawing differs from before (a plane of its size),
  // after a page change.
  void InvalidateDrawingChange(const std::vector<std::uint8_t>& before);
  // Tells the change hub that the whole drawing of the current page changed.
  void ReportWholePageDrawing();
};

// Holds the engine's PaintNesting raised for its lifetime, so that every way
// out of a paint or a presentation lowers it again. The message pump is
// blocked meanwhile: no input, timer or other window's handler runs between
// two halves of a paint and changes what is being painted.
class TPaintNestingHold {
 public:
  explicit TPaintNestingHold(TTmExeDM& engine);
  ~TPaintNestingHold();
  TPaintNestingHold(const TPaintNestingHold&) = delete;
  TPaintNestingHold& operator=(const TPaintNestingHold&) = delete;

 private:
  TTmExeDM& Engine;
};

// Holds the engine's drawing reports for its lifetime (none: nothing held).
class TDrawingReportHold {
 public:
  explicit TDrawingReportHold(TTmExeDM* engine) : Engine(engine) {
    if (Engine) Engine->HoldDrawingReports();
  }
  ~TDrawingReportHold();
  TDrawingReportHold(const TDrawingReportHold&) = delete;
  TDrawingReportHold& operator=(const TDrawingReportHold&) = delete;

 private:
  TTmExeDM* Engine;
};

extern TTmExeDM* TmExeDM;

// The stream of a board that holds its board configuration block.
inline constexpr char kConfigStream[] = "TmExeConfig.dat";

// Whether the engine takes a pointer position (window pixels): not for one
// that is not a number or lies absurdly far outside any window.
bool SanePointerPosition(double x, double y);
