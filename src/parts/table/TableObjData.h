#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "model/ObjRef.h"
#include "model/TypeData.h"
#include "parts/table/TableCsv.h"
#include "parts/table/TableStream.h"
#include "platform/MonoBitmap.h"

class TImg;
class TObj;
class TVFile;

// Type data of table and graph parts (kind 12): a grid of text cells shown by
// display items as a table, charts, check boxes or push buttons. Its stored
// content (TTableContent) lives in the part's stream "!0"; the last rendering
// in "!1" (compact) and "!2" (raw pixels, a cache for painting).
//
// Implemented by area: TableObjData.cpp (streams and saving), TableCells.cpp
// (cells, size, selection and drops), TableCsv.cpp (CSV), TableAttributes.cpp
// (attributes by name), TableServices.cpp (services for other parts of the
// program), TableRender.cpp (the rendering frame), TableDrawing.cpp (drawing
// primitives) and TableDisplay.cpp (the table display).
class TTableObjData : public TTypeData, public TTableContent {
 public:
  // Reads "!0" (a missing or empty stream gives the default table) and opens
  // "!2".
  explicit TTableObjData(TObj* part);
  ~TTableObjData() override;
  TTableObjData(const TTableObjData&) = delete;
  TTableObjData& operator=(const TTableObjData&) = delete;

  // ---- Streams and saving (TableObjData.cpp) ----

  // Writes "!0" when its bytes differ from the stored ones, rendering first
  // when a rendering is pending. report hands the changed stream to the
  // change hub; without it (as in a board save) "!2" is emptied. A pending
  // cell edit stays pending (PrepareSave commits it).
  void Save(bool report);
  // Re-reads "!0" after it was replaced from outside (sharing, undo).
  void Load();
  void ReloadTypeData() override { Load(); }
  // Before a board save: the pending cell edit committed and a pending
  // rendering done (StoreContent also empties "!2").
  void PrepareSave() override;
  void StoreContent(int quality, std::vector<std::string>& names) override;
  void StoreBeforeTreeWrite(bool shared) override { Save(shared); }
  // Before the part's streams are copied: the picture rendered when a
  // change is pending, "!0" written when it differs, reporting nothing.
  void BeforeStreamCopy() override;
  void ReopenStreams() override;
  // The default settings record and one default table item.
  void SetDefaults();
  // WorkOffsets := the four margins of the settings.
  void ResetOffsets();
  bool HasPushButton() const;
  // The kind of the first display item; Table when there is none.
  TDisplayKind GetDisplayKind() const;
  bool IsInputEnabled() const override;

  // ---- Cells, size and data exchange (TableCells.cpp, TableCsv.cpp) ----

  // New size, columns limited to 1..100 and rows to 1..999; every cell
  // emptied. The same size changes and reports nothing.
  void SetTableSize(std::int32_t columns, std::int32_t rows, bool report);
  // Takes the list as the cells (an empty list does nothing); reported when
  // anything changed or force is set.
  void SetCells(const std::vector<std::string>& list, bool force);
  // Fills the grid from parsed CSV lines, one row a line; fields beyond the
  // columns are dropped and only the cells that differ are written.
  void FillCells(std::vector<std::vector<std::string>> lines);
  // The change step of every cell change: new cells (none: the cells as they
  // are), the cells before (none: a copy is taken when needed). Reports the
  // old cells to the change hub, fires event 14 and re-renders.
  void ReplaceCells(const std::vector<std::string>* cells, const std::vector<std::string>* old, TObj* source);
  // Sets one cell; rows and columns outside the grid are ignored.
  void SetCellText(std::int32_t row, std::int32_t column, const std::string& text);
  std::vector<std::string> CopyCells() const { return Cells; }
  void BeginCellEdit();
  void EndCellEdit(bool commit);
  // Selects a cell (-1, -1: none).
  void SelectCell(std::int32_t row, std::int32_t column);
  // After any change: the pressed time of push buttons, the re-rendering,
  // and the queue of live sharing. formatStep: a single table item whose
  // number format has no digits shows no change.
  void OnDataChanged(TObj* source, int formatStep) override;
  // name: a file, or "*" and the text. A font size other than 0 also sets
  // the font.
  void LoadCsv(const std::string& name, std::int32_t fontSize, std::int32_t fontColor, const std::string& fontName);
  // CSV or blank-separated text.
  void LoadCsvText(const std::string& text, std::int32_t fontSize, std::int32_t fontColor,
                   const std::string& fontName);
  // The CSV text of the cells, also written to the file when one is named.
  std::string SaveCsv(const std::string& fileName);
  // A part dragged onto the table at run time gives its data (entering) or
  // takes them away again (leaving).
  void AcceptDroppedPart(bool entering, TObj* part);
  bool AcceptsDrop() const;

  std::vector<std::string>* DataCells() override { return &Cells; }
  bool DataGrid(std::int32_t& columns, std::int32_t& rows) const override;
  void AnnounceDataChange(TObj* source) override { ReplaceCells(nullptr, nullptr, source); }
  // A connector net hands the table a value as its cells.
  void ReceiveConnectorCells(const std::vector<std::string>& cells, TObj* originator) override {
    ReplaceCells(&cells, nullptr, originator);
  }

  // ---- Attributes by name (TableAttributes.cpp) ----

  // Sets the attribute name to the value text (item: -1 every display item,
  // else that one) and saves with report, re-renders and marks the part:
  // 0 for an unknown name (nothing changes), else 1, or for an item
  // attribute the number of items changed.
  int SetAttribute(const std::string& name, int item, const std::string& value, bool report);
  // "rowatmouse" and "colatmouse"; none for any other name.
  std::optional<std::string> GetAttribute(const std::string& name);
  // The row (row) or column of the selected cell while a display item lies
  // under the pointer, else -1.
  std::int32_t CellAtPointer(bool row);
  // Sets the kind of display item n with the style that goes with it.
  void SetDisplayKind(std::size_t n, std::int32_t kind);

  // ---- Services for other parts of the program (TableServices.cpp) ----

  // After a board's tree was read: a push-button table of the older form gets
  // the statements its part's text stood for.
  void ConvertCardTable();
  void ConvertAfterTreeRead(bool statements) override;
  void CardReloadHook() {}
  void CardResetHook() {}
  // The part's page position changed: the table re-renders when that moves
  // the rows a display item shows.
  void OnPageChange(TObj* source) override;
  // Whether the settings or display items draw the child part of that name.
  bool UsesPartName(const std::string& name) const;
  // A part the table names changed: the table refreshes, unless the change
  // comes from one of its own updates.
  bool OnPartChanged(TObj* part) override;
  void ClearTableLineTypes();
  std::string GetSummaryText() const override;
  void ApplyQuickKind(std::int32_t kind);
  // A round limit of a chart scale for value, as number text.
  static std::string RoundScaleLimit(double value);

  // ---- Rendering (TableRender.cpp, TableDrawing.cpp, TableDisplay.cpp) ----

  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) override;
  // Renders into image (none: a new image of the part's box), then stores the
  // picture in "!2" ("!1" follows when something reads it). A failure while drawing leaves a grey picture
  // and is reported as the part's run-time error.
  void Render(TImg* image);
  // Renders when a change is not rendered yet.
  void RenderPending();
  // The layout and the drawing of every display item, without the guard and
  // without storing.
  void RenderItems(TImg& image);
  // Resolves the item's columns, rows, scrolling and colour rules into the
  // layout fields and answers the rows it shows, in order.
  std::vector<std::int32_t> ShownRows(const TTableDispItem& item);
  // The display item that takes input at the part-local point (y down).
  bool HitTestInputItem(std::int32_t x, std::int32_t y, bool force);
  // The text of cell (column, row); a negative column gives the row number.
  std::string GetCellText(std::int32_t column, std::int32_t row) const;
  double GetCellValue(std::int32_t column, std::int32_t row) const;
  // The colours of series a (column - FirstCol) at point b (its place among
  // the shown rows, or a pie's sector) of the item being drawn: of its
  // lines, and of its fills and markers.
  std::uint32_t LineColor(const TTableDispItem& item, std::int32_t a, std::int32_t b) const;
  std::uint32_t ImageColor(const TTableDispItem& item, std::int32_t a, std::int32_t b) const;
  // The page position at which an image part shows for series a at point b.
  double MarkerPage(const TTableDispItem& item, const TObj* part, std::int32_t a, std::int32_t b) const;
  // The part stretched over the rectangle (pixel coordinates), turned a
  // quarter for a sideways item; even: odd sizes grow by one pixel.
  void DrawMarkerPart(TObj* part, TImg& image, std::int64_t left, std::int64_t top, std::int64_t right,
                      std::int64_t bottom, double position, bool even);
  // The reusable one-bit bitmap of the texts, white, width x height.
  TMonoBitmap& GetTextBitmap(std::int32_t width, std::int32_t height);

  // ---- Charts (TableScales.cpp, TableAxes.cpp, TableCharts.cpp,
  // TableRoundCharts.cpp) ----

  // The category and value scales of a line, area, bar or time chart whose
  // item area is width x height pixels; the item's rows and columns are
  // resolved as for drawing.
  void ComputeCategoryScales(const TTableDispItem& item, double width, double height);
  // The x (category) and y (value) scales of an XY bubble chart.
  void ComputeXYScales(const TTableDispItem& item, double width, double height);
  // Grid, ticks, labels, axes, titles and frame over the area (image
  // coordinates) of an item showing n rows; answers the inner plot rectangle
  // and sets CategoryPitch.
  TRect DrawAxes(TImg& image, const TTableDispItem& item, const TRect& area, std::int64_t n,
                 const std::vector<std::int32_t>& rows);
  // The wall, the scales (the XY ones or the category ones) and the axes of
  // a chart item; answers the inner plot rectangle, or nothing when the
  // item's area, rows or columns leave nothing to chart.
  std::optional<TRect> DrawChartFrame(TImg& image, const TRect& plot, const TTableDispItem& item,
                                      const std::vector<std::int32_t>& rows, bool xyScales);
  // Scales of the last chart computed.
  double CatMin = 0, CatMax = 1, CatStep = 1;
  double ValMin = 0, ValMax = 1, ValStep = 1;

  // ---- Run-time input (TableInput.cpp, TableDrag.cpp, TableKeys.cpp) ----

  bool PointerDown(double x, double y, bool frame, std::int32_t boardX, std::int32_t boardY) override;
  bool PointerDrag(double x, double y, std::int32_t boardX, std::int32_t boardY) override;
  void PointerUp(double x, double y, std::int32_t boardX, std::int32_t boardY) override;
  bool KeyInput(int phase, int key, std::uint16_t shift, double x, double y) override;
  std::uint32_t PressedStep() const override { return PressTime; }
  void ReleasePress() override;
  // The value of the series in column at the shown row VisibleRows[index];
  // an empty cell reads between its nearest filled neighbours.
  double SeriesValueAt(std::int32_t column, std::int32_t index) const;
  // After the on-screen keyboard wrote a key into the selected cell.
  void InputHook() {}

  // A bake or a new box leaves the rendering stale.
  void BakeContent(const TPartTransform&, int, int, TObj* source) override { DropRendering(source); }
  void SetContentBounds(const TRect&, TObj* source) override { DropRendering(source); }

  // ---- Working state ----

  TObj* Part;
  // Set while the table is inside one of its own updates: a rendering pass,
  // which draws the child parts it names.
  std::uint8_t Busy = 0;
  std::int32_t SelRow = -1;
  std::int32_t SelCol = -1;
  bool Editing = false;
  std::string EditText;
  // Content or settings changed since the last rendering.
  bool NeedsRender = false;
  double LastRenderPagePos = -1.0;
  // The run engine's step when a push button last turned on; 0 when none.
  std::uint32_t PressTime = 0;
  // 8 when "!0" came from an older writer, until the conversion.
  std::uint8_t OldCardMark = 0;
  TObjRef LastDropPart;
  // The input hit test: a press is in progress, and the item under the
  // pointer (an index into DispItems, -1 none) with its area.
  bool Pressing = false;
  std::int32_t InputItem = -1;
  TRect InputItemRect;
  // Pixels per category unit of the last chart drawn.
  double CategoryPitch = 1.0;
  // The press and drag of run-time input: never stored.
  bool DragStarted = false;
  std::int32_t PressPointX = 0, PressPointY = 0;
  std::int32_t PressClock = 0;
  double PressValue = 0;
  std::vector<std::int32_t> VisibleRows;
  // The ranges of the press; a pie keeps the pointer's last angle in
  // DragCatMin.
  double DragCatMin = 0, DragCatMax = 1, DragValMin = 0, DragValMax = 1;
  bool PieMoveStart = false;

  // Layout of the item being drawn.
  bool Horizontal = false;
  bool ColorByRow = false;
  bool ColorBySeries = false;
  std::int32_t FirstRow = 0;
  std::int32_t LastRow = 0;
  std::int32_t SelectColumn = -1;
  std::int32_t FirstCol = 0;
  std::int32_t LastCol = 0;
  std::int32_t NameColumn = -1;

 private:
  std::string StreamName(const char* suffix) const;
  // Writes "!0" when its bytes differ from the stored ones; true when written.
  bool WriteStream();
  // The rendering kept in "!1" is stale after the box changed.
  void DropRendering(TObj* source);
  // The change report of the cells: the hub hears the old cells, event 14
  // fires, the part re-renders. False when the part is gone afterwards.
  bool ReportCells(const std::vector<std::string>& old, TObj* source);
  // Cells brought to ColCount x RowCount.
  void FitCells();
  void MarkPartChanged();
  // The rest of a CSV read: the grid from the lines, the font, the box.
  void TakeCsv(TCsvLines csv, std::int32_t fontSize, std::int32_t fontColor, const std::string& fontName);
  // The plot rectangle of an image whose box is bounds: the box inside the
  // working margins.
  TRect PlotRect(const TRect& bounds) const;
  // The area of a table or chart item: the plot rectangle narrowed by the
  // item's display positions.
  static TRect ItemArea(const TRect& plot, const TTableDispItem& item);
  // The whole-image background.
  void DrawBackground(TImg& image);
  // Display item n with its rows, columns and scrolling resolved.
  void DrawItem(TImg& image, const TRect& plot, std::size_t n);
  // Kind 0 over the shown rows, in order.
  void DrawTable(TImg& image, const TRect& plot, const TTableDispItem& item, const std::vector<std::int32_t>& rows);
  // The item's own background over rect (image coordinates); state -1, or
  // the push button's 0 released, 1 pressed, 2.
  void DrawWall(TImg& image, const TTableDispItem& item, const TRect& rect, std::int32_t state);
  std::uint32_t SeriesColor(std::uint32_t first, std::uint32_t last, std::int64_t rows, std::int32_t a, std::int32_t b,
                            bool byRow) const;
  // The shown rows the colour rules count.
  std::int64_t ShownRowCount(const TTableDispItem& item) const;
  // The first child part of that name, compared exactly.
  TObj* FindChildPart(const std::string& name) const;
  // The part stretched over the rectangle (image coordinates, right and
  // bottom included) at a page position (negative: its own).
  void DrawPartInRect(TObj* part, TImg& image, std::int64_t left, std::int64_t top, std::int64_t right,
                      std::int64_t bottom, double position);

  // Kinds 1 to 8.
  void DrawCategoryChart(TImg& image, const TRect& plot, const TTableDispItem& item,
                         const std::vector<std::int32_t>& rows);
  void DrawPieChart(TImg& image, const TRect& plot, const TTableDispItem& item, const std::vector<std::int32_t>& rows);
  void DrawBubbleChart(TImg& image, const TRect& plot, const TTableDispItem& item,
                       const std::vector<std::int32_t>& rows);
  void DrawTimeChart(TImg& image, const TRect& plot, const TTableDispItem& item, const std::vector<std::int32_t>& rows);
  void DrawCheckBox(TImg& image, const TRect& plot, const TTableDispItem& item, const std::vector<std::int32_t>& rows);
  void DrawPushButton(TImg& image, const TRect& plot, const TTableDispItem& item,
                      const std::vector<std::int32_t>& rows);
  // The anti-aliased thick polyline of a series through points (pixel
  // coordinates); dots: a round dot at every point.
  void DrawSeriesLine(TImg& image, const std::vector<std::array<std::int64_t, 2>>& points, const TTableDispItem& item,
                      std::int32_t series);
  // Run-time input: the cell under the pointer of the input item, the
  // change steps.
  void FindInputCell(const TTableDispItem& item, double px, double py, std::int32_t& column, std::int32_t& row);
  // The first and last row of the item's row window with page scrolling.
  void RowWindow(const TTableDispItem& item, std::int64_t& first, std::int64_t& last) const;
  // The item's selection column, 0-based; -1 when it names none of the
  // columns (a damaged stream may hold any number there).
  std::int32_t SelectionColumn(const TTableDispItem& item) const;
  // Writes text into the cell when it exists and differs, taking the copy of
  // the cells before the first change.
  void WriteCell(std::int32_t column, std::int32_t row, const std::string& text,
                 std::optional<std::vector<std::string>>& copy);
  // One report of a step's changes (none when nothing changed).
  void ReportStep(std::optional<std::vector<std::string>>& copy, bool resized);
  bool DragTable(const TTableDispItem& item, std::int32_t boardX, std::int32_t boardY,
                 std::optional<std::vector<std::string>>& copy);
  void DragCategory(const TTableDispItem& item, double px, double py, std::optional<std::vector<std::string>>& copy);
  bool DragPie(const TTableDispItem& item, double px, double py, std::optional<std::vector<std::string>>& copy);
  void DragTimeChart(const TTableDispItem& item, double px, double py,
                     std::optional<std::vector<std::string>>& copy);

  // Writes the picture kept in "!2" into "!1" when "!1" is older. A rendering
  // keeps its picture in "!2" only: coding it for "!1" costs more than the
  // drawing, and only a save, a copy or a transfer reads "!1".
  void StoreCompactPicture();

  // What the rendering whose picture "!2" holds was drawn from: when only
  // the texts of some shown cells change (a cell typed into), only the
  // picture's rows around those cells are drawn again (TableRepaint.cpp).
  struct TRenderMemo {
    // What one table item showed: its rows, the range its colours scale
    // over, and the texts of its shown cells, row by row.
    struct TItemCells {
      std::vector<std::int32_t> Rows;
      double Low = 0, High = 0;
      std::vector<std::string> Texts;
    };
    TTableSettings Settings;
    std::vector<TTableDispItem> Items;
    std::vector<std::int32_t> ColWidths, RowHeights;
    std::int32_t ColCount = 0, RowCount = 0;
    TWorkOffsets WorkOffsets{};
    std::int32_t Width = 0, Height = 0;
    double PagePos = 0;
    std::int32_t SelRow = -1, SelCol = -1;
    bool Editing = false;
    std::string EditText;
    std::vector<TItemCells> ItemCells;
  };
  // Notes what the rendering just made was drawn from, when every item is a
  // table drawn from the cells alone; otherwise forgets.
  void RememberRendering();
  // "!2" no longer holds the remembered rendering.
  void ForgetRendering() { LastRender.reset(); }
  // Redraws in "!2" only the rows of the picture where the texts of shown
  // cells differ from the remembered rendering, when nothing else changed;
  // false (nothing drawn) when a whole rendering is needed.
  bool RenderChangedRows();
  // What a table item shows of the cells now, with its rows resolved.
  TRenderMemo::TItemCells ShownCells(const TTableDispItem& item);
  // The value range a table item's cell colours scale over.
  void CellValueRange(const TTableDispItem& item, const std::vector<std::int32_t>& rows, double& low, double& high);

  std::optional<TRenderMemo> LastRender;
  std::unique_ptr<TVFile> PixelStream;
  // "!2" holds a newer picture than "!1".
  bool CompactStale = false;
  TMonoBitmap TextBitmap;
  // A stream older than version 330 held push buttons: mouse mode 2 once the
  // part's record is read.
  bool OldPushButtons = false;
};

// The index (0 to 82) of a table attribute name, letter case ignored; -1 for
// any other text.
int FindTableAttribute(const std::string& name);
