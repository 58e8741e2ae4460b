#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/Rect.h"
#include "journal/PageListMarks.h"

class TImg;
class TObj;

// What the page list asks of its window on the desktop. The Qt window
// implements it and registers itself at start-up; without one the list
// keeps its state only (tests).
class TPageListWindow {
 public:
  virtual ~TPageListWindow() = default;
  // Shows the window at bounds (screen pixels); an empty rectangle places
  // it near the pointer.
  virtual void ShowWindow(const TRect& bounds) = 0;
  virtual void HideWindow() = 0;
  // Paints the client rectangle anew from PaintArea.
  virtual void RepaintRect(const TRect& rect) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // The monitors' rectangles and the main window's, in screen pixels.
  virtual std::vector<TRect> MonitorRects() = 0;
  virtual TRect MainWindowRect() = 0;
};

void SetPageListWindow(TPageListWindow* window);

// One page's cell as painted: its client rectangle and index, for the
// page numbers that a horizontal strip writes over them.
struct TPageCell {
  int Page = 0;
  TRect Rect;
};

// The page list window: a thumbnail of every page of the board shown, in a
// strip that scrolls. A click goes to a page (past the last one adds one),
// dragging scrolls the strip or, on the blue frame of a zoomed board, moves
// the board's view. Thumbnails are marked by the changes and rendered one a
// tick by UpdateThumbnails, never while the pointer works on the board.
// One for the process (PageSelectF()).
class TPageSelectF : public TPageListMarks {
 public:
  TPageSelectF();
  ~TPageSelectF() override;
  TPageSelectF(const TPageSelectF&) = delete;
  TPageSelectF& operator=(const TPageSelectF&) = delete;

  // ---- The lists, one entry per page of the board shown ----
  std::vector<std::unique_ptr<TImg>> Thumbnails;
  std::vector<int> PageIds;
  std::vector<bool> Marked;

  int ZoomRows = 1;
  bool Horizontal = false;
  int ThumbWidth = 1;
  int ThumbHeight = 1;
  int ScrollOffset = 0;
  bool UpdatePending = false;
  int LastUpdated = 0;
  bool RepaintAllPending = false;
  bool UpdateNow = false;
  bool Pressed = false;
  bool Dragging = false;
  int HitMode = 0;  // 0 scroll, 1 the current page's thumbnail, 2 the view frame
  TIntPoint DownPoint;
  int ScrollAtDown = 0;
  TRect ViewAtDown;
  TRect DragView;
  TRect LastFrameRect;

  // The window: shown or not, its client size and the button panel's height.
  bool Visible = false;
  int ClientWidth = 630;
  int ClientHeight = 120;
  int ButtonPanelHeight = 0;

  // ---- Entries for the rest of the program ----

  // Command 7: shown when hidden, hidden when shown.
  void Toggle();
  // The run loop's tick: renders at most one marked thumbnail. buttonHeld:
  // a mouse button is held on the main window; lastRelease: when one was
  // last let go there (milliseconds of day).
  void UpdateThumbnails(bool buttonHeld, int lastRelease, int now);
  // Marks page (all pages when negative).
  void InvalidatePage(int page) override;
  void PartChanged(TObj* part, int page) override;
  void PartTextChanged(TObj* part) override;
  // The board's page position: the whole window is painted again.
  void PartAttributeChanged(TObj* part, TChangeCode code) override;
  void PartReplaced(TObj* oldPart, TObj* newPart) override;
  // ids as TObj::GetPageId gives them; kNoPage: none.
  void PageOrderChanged(TObj* part, int oldId, int newId) override;
  void CurrentPageChanged();
  void RepaintAll();
  void ClearThumbnails();
  // The page under a client point, and the point rewritten into board units
  // from the board's centre.
  int PageAtPoint(int& x, int& y);

  // ---- The window's handlers ----

  void FormShow();
  void FormHide();
  void FormResize(int clientWidth, int clientHeight, int buttonPanelHeight);
  void FormMouseDown(int x, int y);
  void FormMouseMove(int x, int y);
  void FormMouseUp(int x, int y);
  // The buttons: "追加", "複写", "削除", "編集", "前へ", "後へ", "先頭へ".
  enum class TPageButton { Add, Copy, Delete, Edit, MoveBack, MoveForward, ToFirst };
  void PageBtnClick(TPageButton button);
  void AnimConfigBtnClick();
  void StartSlidShowBtnClick();
  void ZoomInBtnClick();
  void ZoomOutBtnClick();
  // The window's rectangle after a move or resize (screen pixels).
  void BoundsChanged(const TRect& bounds);

  // The client rectangle (grown by a pixel) composed: white, the
  // thumbnails in their framed cells, grey places after the last page and
  // the current page's blue frame; its Bounds are client pixels. cells
  // receives the cells of a horizontal strip, which shows page numbers.
  // None without a board.
  std::unique_ptr<TImg> PaintArea(const TRect& rect, std::vector<TPageCell>* cells = nullptr);
  std::string Title() const;

  // ---- Geometry ----
  void ComputeLayout(bool snap);
  void ScrollToCurrentPage();
  TRect GetCurrentPageRect(bool withView) const;
  // The thumbnail rectangle of page i in client pixels.
  TRect CellRect(int page) const;

 private:
  TObj* Board() const;
  void GrowLists(std::size_t size);
  void Mark(std::size_t index);
  void MarkWherePartShows(TObj* part);
  int Pitch() const;
  int Room() const;
  int MaxScroll() const;
  void Repaint(const TRect& rect);
  void RenderThumbnail(int page);
  void StoreState();
  int ShownPage = -1;
  // The board size the strip was last laid out and painted for.
  int LaidWidth = 0;
  int LaidHeight = 0;
};

TPageSelectF& PageSelectF();
