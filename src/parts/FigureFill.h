#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Img.h"
#include "model/PartTransform.h"
#include "parts/FigureSplit.h"
#include "parts/PaintObjData.h"

class TDrawObjData;
class TMaskFill;
class TObj;
struct TDrawSegment;

// The fill of a figure's inside made ready to draw band by band: each band
// scan-converts its rows of the outline into the coverage mask and lays the
// paint through them. Bands of different rows can be drawn side by side.
class TFigureFill {
 public:
  // The direction of an arc's drawn chord, the same for every row.
  struct TChord {
    double Sin = 0, Cos = 1;
  };

  TFigureFill(TDrawObjData& figure, TImg& image, TObj* paint, const TPartTransform& transform,
              const std::vector<TDrawSegment>& table, double sx, double sy, TObj* ancestor);
  ~TFigureFill();
  TFigureFill(const TFigureFill&) = delete;
  TFigureFill& operator=(const TFigureFill&) = delete;

  // The rows of the image (its own row numbers) the fill may reach; none
  // when Top >= Bottom.
  TRowBand Rows() const { return Candidates; }
  // About the work of each of those rows, in the units of the stroke's.
  double RowWork() const;
  // Fills the image rows [band.Top, band.Bottom) (the image's row numbers).
  void DrawBand(const TRowBand& band);
  // After every band: where the fill lay, recorded in the figure.
  void Finish();

 private:
  class TMaskLoan;
  TDrawObjData& Figure;
  TImg& Image;
  const TPartTransform& Transform;
  const std::vector<TDrawSegment>& Table;
  TRowBand Candidates;
  double Extent = 0;  // the outline's width across the image, in pixels
  std::unique_ptr<TMaskLoan> Mask;
  std::vector<TChord> Chords;
  TFillArea Area;
  std::unique_ptr<TMaskFill> Paint;
  std::mutex Lock;
  // The first and last filled row from the image's top, under Lock.
  std::int64_t FirstRow = 100000, LastRow = -100000;
};
