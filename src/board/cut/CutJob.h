#pragma once

// One scissors cut in progress: the parts it meets, the pieces it takes and
// the new part it builds (TTmExeDM::CutWithScissors drives the steps).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "board/TmExeDM.h"
#include "board/cut/CutPixels.h"
#include "core/Img.h"
#include "core/Rect.h"
#include "model/ObjRef.h"
#include "model/PartTransform.h"

class TObj;

// How the part meets the cut inside rect (centred plane pixels): the part is
// rendered alone (its hidden children left out) and compared through record,
// its transform relative to the board at the plane scales.
TScissorsHit PartMeetsCut(const TCutMask& mask, const TRect& rect, TObj* part, const TPartTransform& record,
                          std::int64_t* count);

// The children on the part's current page, in page order.
std::vector<TObjRef> PageChildren(const TObj* part);

// The part is shown (not hidden by the run).
bool PartShown(const TObj& part);
// The walk for the resolution of a cut goes into a shown part drawn with
// some opacity relative to the board.
bool EntersCutDensityWalk(const TObj& part, const TObj* board);
// The part's kind adds resolution to a cut (pens, paint, figures, records,
// sounds and MIDI do not).
bool AddsCutDensity(int kind);
// maxX and maxY raised to the pixel density of a part that meets the cut,
// from its transform record relative to the board at the plane scales sx
// and sy.
void RaiseCutDensity(const TPartTransform& record, double sx, double sy, double& maxX, double& maxY);
// Its mouse-drag mode: 0 fixed, 1-5 movable, 6 and up background kinds.
int PartDragMode(const TObj& part);
bool MovableDragMode(int mode);

class TCutJob {
 public:
  TCutJob(TTmExeDM& engine, TObj* board, const TCutMask& mask) : Engine(engine), Board(board), Mask(mask) {}
  ~TCutJob();
  TCutJob(const TCutJob&) = delete;
  TCutJob& operator=(const TCutJob&) = delete;

  struct TCandidate {
    TObjRef Part;
    TScissorsHit Hit = TScissorsHit::None;
    // Its transform relative to the board at the plane scales.
    TPartTransform Record;
  };
  // A piece cut out of the composed picture, or a part taken over whole.
  struct TPiece {
    std::unique_ptr<TImg> Image;
    TObjRef Whole;
  };

  // The parts of the current page the cut meets, in page order.
  void FindCandidates();
  // Tap case: the first shown, movable part wholly inside the cut.
  TObj* MovableWholePart() const;
  bool AnyMovableCandidate() const;
  // Fixed and background parts are left alone unless the background is cut.
  void DropFixedCandidates();
  // The largest pixel density of the candidates and their shown children
  // raises maxX and maxY (TTmExeDM::MaxPartScaleInRegion for each
  // candidate): a candidate is known to meet the cut, so only its children
  // are rendered for it.
  void RaiseCandidateDensities(const std::vector<std::uint8_t>& mask, double& maxX, double& maxY);
  // The window shows the desktop through a see-through board on this page,
  // so the background cut takes the screen under the board.
  bool ScreenUnderBoard() const;
  // The screen under the mask bounds drawn into Compose.
  void DrawScreenUnderBoard();
  // The board's own picture (and backdrop) in the region; the hole goes
  // into the board's picture.
  void CutBackground();
  // The first candidate's statements and settings go to the new part when
  // no candidate lies wholly inside the cut.
  void RememberInheritedSettings();
  // Each candidate's piece, holes punched, copies for parts shown on other
  // pages.
  void CutCandidates();
  // A band of rows of the drawing's picture: its pixels (plane
  // coordinates) and the box of its visible ones.
  struct TDrawingBand {
    std::unique_ptr<TImg> Image;
    TRect Inked;
  };
  // The drawing's picture of plane pixels (the mask bounds), given as bands
  // from the top that share no row, into the pieces.
  void AddDrawing(const TRect& plane, std::span<const TDrawingBand> bands);
  // The union of the pieces and whole parts (output pixels).
  TRect PiecesUnion();
  // The new part over Output, holding the pieces.
  TObjRef MakePart();
  // Connectors move from the sources to their copies and, when the sources
  // are removed, the sources leave the page.
  void RemoveCopiedSources();

  TTmExeDM& Engine;
  TObj* Board;
  TCutMask Mask;
  TTmExeDM::TCutRegion Region = TTmExeDM::TCutRegion::Freehand;
  bool RemoveSources = false;
  bool HidingPart = false;
  bool Tap = false;
  bool DrawingCut = false;
  bool BackgroundCut = false;
  bool Trim = false;
  // Plane pixels, and the same centred on the board.
  TRect MaskBounds;
  TRect Centred;
  // Output pixels centred on the board.
  TRect Output;
  // Plane pixels per board unit, output pixels per board unit, plane
  // pixels per output pixel.
  double PlaneX = 1;
  double PlaneY = 1;
  double Scale = 2;
  double StepX = 1;
  double StepY = 1;
  std::vector<TCandidate> Candidates;
  std::vector<TPiece> Pieces;
  // Sources and their copies, alternately.
  std::vector<TObjRef> Relinks;
  std::unique_ptr<TImg> Compose;
  // A detached snapshot of the part whose settings the new part takes.
  TObj* Inherited = nullptr;

 private:
  void AddPiece(std::unique_ptr<TImg> piece);
  void PunchHole(TObj* part);
};
