#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Img.h"

class TObj;

// What a sheet holds, as the board stores it.
enum class TPrintType : std::int32_t {
  OnePage = 0,
  TwoPages = 1,
  FourPages = 2,
  SixPages = 3,
  EightPages = 4,
  NinePages = 5,
  TwelvePages = 6,
  SixteenPages = 7,
  PageList = 8,
  PartList = 9,
};

enum class TPageNumberPosition : std::int32_t {
  None = 0,
  Bottom = 1,
  BottomRight = 2,
  BottomLeft = 3,
  Top = 4,
  TopRight = 5,
  TopLeft = 6,
};

// How a page fills its cell.
enum class TPrintSizeMode : std::uint8_t {
  Fit = 0,            // the whole page, keeping its proportions
  Stretch = 1,        // the whole cell
  ScreenCentred = 2,  // screen size (96 dpi), centred
  ScreenTopLeft = 3,  // screen size (96 dpi), at the cell's top left
};

struct TSheetGrid {
  int Columns = 1;
  int Rows = 1;
  int Cells = 1;
};

// The grid of a print type on paper of that size in millimetres; a list has
// one 130 mm wide column of 55 mm cells per 130 mm of paper.
TSheetGrid SheetGridFor(TPrintType type, int paperWidthMm, int paperHeightMm);
// Sheets for rangePages pages of the range; lists count every page of the
// part, or the part itself and the parts directly in it.
int SheetCountFor(TPrintType type, const TSheetGrid& grid, int rangePages, const TObj& part);

// One print job's layout: everything a sheet is drawn from.
struct TSheetJob {
  TObj* Part = nullptr;
  TPrintType Type = TPrintType::OnePage;
  TPageNumberPosition Numbers = TPageNumberPosition::None;
  int TextSizeMm = 8;
  TPrintSizeMode SizeMode = TPrintSizeMode::Fit;
  int LeftMm = 5, RightMm = 5, TopMm = 5, BottomMm = 5;
  int RangeStart = 0, RangeEnd = 0;
  int PaperWidthMm = 210, PaperHeightMm = 297;
  TSheetGrid Grid;
  int Sheet = 0;
  const bool* Cancel = nullptr;
};

// The page in each cell of the job's sheet, row by row; a range shorter than
// the cells left is repeated.
std::vector<int> SheetPages(const TSheetJob& job);

// Resolutions of the sheet bitmap, in pixels per metre.
constexpr int kPrinterDotsPerMetre = 7560;  // 192 dpi
constexpr int kPreviewDotsPerMetre = 1890;  // 48 dpi
constexpr int kScreenDotsPerMetre = 3780;   // 96 dpi
// No sheet bitmap is bigger than this.
constexpr std::int64_t kMaxSheetPixels = 34810000;

// Draws sheets, or horizontal bands of them. With one page a sheet, the page
// picture made for the first band serves the following bands.
class TSheetRenderer {
 public:
  // Band `band` of `bands` of the job's sheet at that resolution, white
  // behind; the band is the sheet's width and a share of its height. Null
  // when the margins leave no room. A spare band (one rendered before) lends
  // its memory when it has the band's size.
  std::unique_ptr<TImg> Render(const TSheetJob& job, int dotsPerMetre, int band, int bands,
                               std::unique_ptr<TImg> spare = nullptr);
  // The sheet's size in bitmap pixels at that resolution, after the cap.
  static void SheetSize(const TSheetJob& job, int dotsPerMetre, int& width, int& height);
  void Forget();

 private:
  void RenderPages(const TSheetJob& job, TImg& sheet, double r, int sheetHeight, int top);
  void RenderList(const TSheetJob& job, TImg& sheet, double r, int top);

  std::unique_ptr<TImg> cached_;
  std::optional<int> cachedPage_;
};

// The page list's time texts: "  hh:mm:ss.ss" for a start, with the prefix
// given for a duration.
std::string PrintTimeText(const char* prefix, std::int64_t ms);
