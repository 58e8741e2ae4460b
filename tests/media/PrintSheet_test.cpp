// Sheets of a print job: how many, which pages go in which cell, and what a
// sheet shows, whole or in bands.

#include "media/print/PrintSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/Img.h"
#include "media/print/PrintSettings.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "parts/PartKinds.h"
#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "support/TempDir.h"

namespace {

// Each of the fixture's three pages is filled with one of these colours, so the colour of a pixel
// tells which page was drawn there; white is what the sheet shows where no page is drawn.
constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Pixels are stored row by row, so row y starts at y * Width; the size_t cast keeps that product
// out of int range on large sheets. There is no bounds check, so callers keep x and y inside the
// image.
std::uint32_t At(const TImg& image, int x, int y) {
  return image.Pixels[static_cast<std::size_t>(y) * image.Width + x];
}

// Rows of column x holding that colour.
int RowsOf(const TImg& image, int x, std::uint32_t colour) {
  // Each matching row adds the comparison's bool, that is 1. Comparing two counts shows which
  // rendering drew a page taller along that column.
  int rows = 0;
  for (int y = 0; y < image.Height; ++y) rows += At(image, x, y) == colour;
  return rows;
}

// Every test gets one image part, 400 x 300, with three pages filled red, green and blue in page
// order, and one renderer shared across the test.
class PrintSheet : public ::testing::Test {
 protected:
  PrintSheet() {
    RegisterPartKinds();
    part = std::make_unique<TObj>(nullptr, "part", kKindImage, -1);
    part->Width = 400;
    part->Height = 300;
    // The part starts with a page of its own; these two inserts make the three pages that the loop
    // below fills, one colour each.
    part->InsertPage(1, "", -1);
    part->InsertPage(2, "", -1);
    auto* data = part->GetTypeData<TImageObjData>();
    const std::uint32_t colours[] = {kRed, kGreen, kBlue};
    for (int page = 0; page < 3; ++page) {
      TImg picture(400, 300);
      picture.Fill(colours[page]);
      data->SetFrameImage(page, &picture, nullptr);
    }
  }

  // The range is inclusive: 0 to 23 gives 24 pages. The grid is worked out from the job's paper
  // size at this point, so a test that changes the paper must set Grid again, as the numbered-page
  // test does.
  TSheetJob Job(TPrintType type, int start, int end) {
    TSheetJob job;
    job.Part = part.get();
    job.Type = type;
    job.RangeStart = start, job.RangeEnd = end;
    job.Grid = SheetGridFor(type, job.PaperWidthMm, job.PaperHeightMm);
    return job;
  }

  TFileM files{64};
  std::unique_ptr<TObj> part;
  TSheetRenderer renderer;
};

}  // namespace

TEST_F(PrintSheet, SheetCountsFollowTheGridAndTheRange) {
  // Nine children under the part give the part list ten entries: the part itself and these nine.
  for (int i = 0; i < 9; ++i) new TObj(part.get(), "child" + std::to_string(i), kKindImage, -1);
  const struct {
    TPrintType Type;
    int PaperW, PaperH, RangePages, Columns, Rows, Sheets;
  } cases[] = {
      {TPrintType::SixPages, 210, 297, 6, 2, 3, 1},
      {TPrintType::SixPages, 210, 297, 7, 2, 3, 2},
      {TPrintType::SixPages, 297, 210, 7, 3, 2, 2},
      {TPrintType::TwelvePages, 210, 297, 24, 3, 4, 2},
      {TPrintType::TwoPages, 297, 210, 3, 2, 1, 2},
      {TPrintType::OnePage, 210, 297, 5, 1, 1, 5},
      // A list takes every page, whatever the range: 3 pages, 5 cells.
      {TPrintType::PageList, 210, 297, 1, 2, 5, 1},
      // The part itself and its nine parts: 10 entries, 5 cells.
      {TPrintType::PartList, 210, 297, 1, 2, 5, 2},
  };
  // Worked example: seven pages of six to a sheet need ceil(7 / 6) = 2 sheets, and turning A4 on
  // its side turns the 2 x 3 grid into 3 x 2. The type's number is streamed so that a failure
  // names its case.
  for (const auto& c : cases) {
    const TSheetGrid grid = SheetGridFor(c.Type, c.PaperW, c.PaperH);
    EXPECT_EQ(grid.Columns, c.Columns) << static_cast<int>(c.Type);
    EXPECT_EQ(grid.Rows, c.Rows) << static_cast<int>(c.Type);
    EXPECT_EQ(SheetCountFor(c.Type, grid, c.RangePages, *part), c.Sheets) << static_cast<int>(c.Type);
  }
}

TEST_F(PrintSheet, AnElevenPageListOnA4TakesThreeSheets) {
  // The three pages of the fixture and the eight inserted here make 11 pages. Five cells to a
  // sheet gives ceil(11 / 5) = 3 sheets; the range of 1 plays no part, since a list takes every
  // page.
  for (int page = 3; page < 11; ++page) part->InsertPage(page, "", -1);
  const TSheetGrid grid = SheetGridFor(TPrintType::PageList, 210, 297);
  EXPECT_EQ(grid.Cells, 5);
  EXPECT_EQ(SheetCountFor(TPrintType::PageList, grid, 1, *part), 3);
}

TEST_F(PrintSheet, CellsTakeTheRangeInOrderAndAShortRangeRepeats) {
  const struct {
    TPrintType Type;
    int Start, End, Sheet;
    std::vector<int> Pages;
  } cases[] = {
      {TPrintType::TwelvePages, 0, 23, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {TPrintType::TwelvePages, 0, 23, 1, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
      {TPrintType::SixPages, 0, 6, 1, {6}},
      {TPrintType::FourPages, 3, 4, 0, {3, 4, 3, 4}},
      {TPrintType::FourPages, 0, 2, 0, {0, 1, 2}},
  };
  // A range of two pages on four cells is repeated to fill them (3, 4, 3, 4), but a range of three
  // is not repeated. Sheet 1 of a six-page job over pages 0 to 6 holds page 6 alone.
  for (const auto& c : cases) {
    TSheetJob job = Job(c.Type, c.Start, c.End);
    job.Sheet = c.Sheet;
    EXPECT_EQ(SheetPages(job), c.Pages) << static_cast<int>(c.Type) << " sheet " << c.Sheet;
  }
}

TEST_F(PrintSheet, TwoPagesASheetShowEachPageInItsCell) {
  TSheetJob job = Job(TPrintType::TwoPages, 0, 1);
  job.SizeMode = TPrintSizeMode::Stretch;
  std::unique_ptr<TImg> sheet = renderer.Render(job, kPreviewDotsPerMetre, 0, 1);
  ASSERT_TRUE(sheet);
  // Sheet width in pixels is millimetres times dots per metre over 1000; the default paper is 210
  // mm wide.
  EXPECT_EQ(sheet->Width, 210 * kPreviewDotsPerMetre / 1000);
  const int x = sheet->Width / 2;
  EXPECT_EQ(At(*sheet, x, sheet->Height / 4), kRed);
  EXPECT_EQ(At(*sheet, x, sheet->Height * 3 / 4), kGreen);
  // The margins stay white.
  EXPECT_EQ(At(*sheet, 2, 2), kWhite);
  // Only pages 0 and 1 are in the range, so the blue third page must not show anywhere in the
  // middle column.
  EXPECT_EQ(RowsOf(*sheet, x, kBlue), 0);
}

TEST_F(PrintSheet, PageNumbersAtTheBottomTakeALineFromTheFittedPage) {
  TSheetJob job = Job(TPrintType::OnePage, 0, 0);
  job.PaperWidthMm = 100, job.PaperHeightMm = 100;
  // The grid is worked out again because the paper changed after Job made it.
  job.Grid = SheetGridFor(job.Type, 100, 100);
  std::unique_ptr<TImg> plain = renderer.Render(job, kPreviewDotsPerMetre, 0, 1);
  job.Numbers = TPageNumberPosition::Bottom;
  job.TextSizeMm = 40;
  std::unique_ptr<TImg> numbered = renderer.Render(job, kPreviewDotsPerMetre, 0, 1);
  ASSERT_TRUE(plain && numbered);
  const int x = plain->Width / 2;
  // 400 x 300 fits the square by its width; with a 40 mm line taken it fits
  // by its height and is drawn smaller.
  EXPECT_GT(RowsOf(*plain, x, kRed), RowsOf(*numbered, x, kRed));
  // Pure black pixels in the bottom quarter are taken as the ink of the page number.
  int ink = 0;
  for (int y = numbered->Height * 3 / 4; y < numbered->Height; ++y)
    for (int col = 0; col < numbered->Width; ++col) ink += At(*numbered, col, y) == 0xFF000000u;
  EXPECT_GT(ink, 0) << "the page number is drawn below the page";
}

TEST_F(PrintSheet, BandsPutTogetherAreTheWholeSheet) {
  TSheetJob job = Job(TPrintType::FourPages, 0, 2);
  job.Numbers = TPageNumberPosition::TopRight;
  std::unique_ptr<TImg> whole = renderer.Render(job, kPreviewDotsPerMetre, 0, 1);
  ASSERT_TRUE(whole);
  constexpr int kBands = 3;
  // Rounding up lets three bands cover every row. Every band, the last included, has this height,
  // so the compare loop stops at the sheet's last row.
  const int bandHeight = (whole->Height + kBands - 1) / kBands;
  for (int band = 0; band < kBands; ++band) {
    std::unique_ptr<TImg> part = renderer.Render(job, kPreviewDotsPerMetre, band, kBands);
    ASSERT_TRUE(part);
    ASSERT_EQ(part->Height, bandHeight);
    for (int y = 0; y < bandHeight && band * bandHeight + y < whole->Height; ++y)
      for (int x = 0; x < whole->Width; ++x)
        ASSERT_EQ(At(*part, x, y), At(*whole, x, band * bandHeight + y)) << "band " << band << " (" << x << ", " << y << ")";
  }
}

// A print hands each band back as the spare of the next, and the renderer
// draws each sheet's page in the memory of the last one: every band is still
// the band a fresh renderer draws into fresh memory.
TEST_F(PrintSheet, BandsDrawnInTheMemoryOfEarlierOnesAreThoseDrawnAfresh) {
  // A number at the bottom changes the size of the fitted page, no number leaves it alone, and the
  // two-page case has more than one cell per sheet.
  const struct {
    TPrintType type;
    TPageNumberPosition numbers;
  } cases[] = {
      {TPrintType::OnePage, TPageNumberPosition::Bottom},
      {TPrintType::OnePage, TPageNumberPosition::None},
      {TPrintType::TwoPages, TPageNumberPosition::TopRight},
  };
  constexpr int kBands = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    TSheetJob job = Job(c.type, 0, 2);
    job.Numbers = c.numbers;
    job.TextSizeMm = 10;
    // At least two sheets are needed so that the reused memory crosses from one sheet's page to
    // the next.
    const int sheets = SheetCountFor(job.Type, job.Grid, 3, *part);
    ASSERT_GE(sheets, 2);
    std::unique_ptr<TImg> band;
    for (int sheet = 0; sheet < sheets; ++sheet) {
      job.Sheet = sheet;
      for (int i = 0; i < kBands; ++i) {
        // The last band goes in as the spare memory for this one. Matching a fresh renderer
        // drawing into fresh memory, bounds included, shows that nothing left over from an earlier
        // band or sheet comes through.
        band = renderer.Render(job, kPreviewDotsPerMetre, i, kBands, std::move(band));
        TSheetRenderer fresh;
        const std::unique_ptr<TImg> expected = fresh.Render(job, kPreviewDotsPerMetre, i, kBands);
        ASSERT_TRUE(band && expected);
        ASSERT_EQ(band->Width, expected->Width);
        ASSERT_EQ(band->Height, expected->Height);
        EXPECT_EQ(band->Bounds, expected->Bounds);
        const std::size_t pixels = static_cast<std::size_t>(band->Width) * static_cast<std::size_t>(band->Height);
        EXPECT_TRUE(std::equal(band->Pixels, band->Pixels + pixels, expected->Pixels))
            << "sheet " << sheet << ", band " << i;
      }
    }
  }
}

TEST_F(PrintSheet, MarginsWiderThanThePaperLeaveNothingToDraw) {
  TSheetJob job = Job(TPrintType::OnePage, 0, 0);
  // 150 + 100 mm of margin on 210 mm of paper leaves a negative width, and Render returns no
  // image.
  job.LeftMm = 150, job.RightMm = 100;
  EXPECT_FALSE(renderer.Render(job, kPreviewDotsPerMetre, 0, 1));
}

TEST_F(PrintSheet, AHugeSheetIsCappedInPixels) {
  TSheetJob job = Job(TPrintType::OnePage, 0, 0);
  job.PaperWidthMm = 2000, job.PaperHeightMm = 1000;
  int width = 0, height = 0;
  // At printer resolution, 2000 x 1000 mm would be far past the cap. The size is scaled down to at
  // most kMaxSheetPixels, and the 2:1 shape is kept to within 0.01. The int64 cast keeps width *
  // height from overflowing.
  TSheetRenderer::SheetSize(job, kPrinterDotsPerMetre, width, height);
  EXPECT_LE(static_cast<std::int64_t>(width) * height, kMaxSheetPixels);
  EXPECT_NEAR(static_cast<double>(width) / height, 2.0, 0.01);
}

TEST_F(PrintSheet, ThePageListShowsTextsOnlyWithPageNumbers) {
  TSheetJob job = Job(TPrintType::PageList, 0, 0);
  // Ink right of the thumbnails' 65 mm column.
  auto inkRight = [&](const TImg& sheet) {
    // Black is counted from 75 to 130 mm, a band clear of the thumbnails' column.
    const int from = 75 * kPreviewDotsPerMetre / 1000;
    int ink = 0;
    for (int y = 0; y < sheet.Height; ++y)
      for (int x = from; x < 130 * kPreviewDotsPerMetre / 1000; ++x) ink += At(sheet, x, y) == 0xFF000000u;
    return ink;
  };
  std::unique_ptr<TImg> bare = renderer.Render(job, kPreviewDotsPerMetre, 0, 1);
  job.Numbers = TPageNumberPosition::Bottom;
  std::unique_ptr<TImg> texts = renderer.Render(job, kPreviewDotsPerMetre, 0, 1);
  ASSERT_TRUE(bare && texts);
  EXPECT_EQ(inkRight(*bare), 0);
  EXPECT_GT(inkRight(*texts), 0);
  // Each page's thumbnail in its own cell, top to bottom.
  const int x = 35 * kPreviewDotsPerMetre / 1000;
  // The cells are 55 mm tall and start 5 mm down. Sampling 10 pixels above each cell's middle
  // lands on page 0, 1 and 2 in turn.
  const int cell = 55 * kPreviewDotsPerMetre / 1000, top = 5 * kPreviewDotsPerMetre / 1000;
  EXPECT_EQ(At(*texts, x, top + cell / 2 - 10), kRed);
  EXPECT_EQ(At(*texts, x, top + cell + cell / 2 - 10), kGreen);
  EXPECT_EQ(At(*texts, x, top + 2 * cell + cell / 2 - 10), kBlue);
}

TEST(PrintTimeText, HoursMinutesAndHundredths) {
  // The prefix is kept as given, and the time is in milliseconds: 3723450 is 3723 s, that is 1 h 2
  // min 3 s, and 450 ms shows as hundredths .45.
  EXPECT_EQ(PrintTimeText("  ", 3723450), "  01:02:03.45");
  EXPECT_EQ(PrintTimeText("Δ", 1000), "Δ00:00:01.00");
  EXPECT_EQ(PrintTimeText("  ", 0), "  00:00:00.00");
}

TEST_F(PrintSheet, SettingsRoundTripAndDamagedOnesAreClamped) {
  TPFile* file = part->GetPFile();
  ASSERT_NE(file, nullptr);
  // The hint font size is set before the settings are written, so the check after the round trip
  // shows the write kept this field as it was.
  file->Header[ContainerFormat::kHintFontSizeField] = 42;
  TPrintSettings settings;
  settings.Type = TPrintType::PageList;
  settings.Copies = 3;
  settings.SizeMode = TPrintSizeMode::ScreenCentred;
  settings.Reverse = true;
  // A negative left margin is written on purpose; it reads back as -20, unclamped.
  settings.LeftMm = -20, settings.RightMm = 7, settings.TopMm = 12, settings.BottomMm = 0;
  settings.Range = 1, settings.RangeEnd = 2;
  settings.Numbers = TPageNumberPosition::TopLeft;
  settings.TextSizeMm = 14;
  settings.Write(*part);
  const TPrintSettings read = TPrintSettings::Read(*part);
  EXPECT_EQ(read.Type, settings.Type);
  EXPECT_EQ(read.Copies, 3);
  EXPECT_EQ(read.SizeMode, settings.SizeMode);
  EXPECT_TRUE(read.Reverse);
  EXPECT_EQ(read.LeftMm, -20);
  EXPECT_EQ(read.TopMm, 12);
  EXPECT_EQ(read.Range, 1);
  EXPECT_EQ(read.RangeEnd, 2);
  EXPECT_EQ(read.Numbers, TPageNumberPosition::TopLeft);
  EXPECT_EQ(read.TextSizeMm, 14);
  // The hint font size shares the block: the print settings leave it alone.
  EXPECT_EQ(file->Header[ContainerFormat::kHintFontSizeField], 42);

  // A damaged header: every value within what the dialog can show.
  std::uint8_t* h = file->Header.data();
  // Out-of-range values go straight into the raw header fields. Read must bring each one back
  // within the dialog's choices: type 77 comes back as part list, -5 copies as 0, 200 as the
  // top-left screen mode, 1 << 30 as the largest margin, -9 as the current page, and the text size
  // as the smallest one.
  ContainerFormat::PutI32(h + ContainerFormat::kPrintField, 77);
  ContainerFormat::PutI32(h + ContainerFormat::kPrintField + 4, -5);
  h[ContainerFormat::kPrintField + 8] = 200;
  ContainerFormat::PutI32(h + ContainerFormat::kPrintField + 12, 1 << 30);
  ContainerFormat::PutI32(h + ContainerFormat::kPrintRangeField, -9);
  ContainerFormat::PutI32(h + ContainerFormat::kPrintRangeField + 8, 99);
  ContainerFormat::PutI32(h + ContainerFormat::kPrintRangeField + 12, -1);
  const TPrintSettings damaged = TPrintSettings::Read(*part);
  EXPECT_EQ(damaged.Type, TPrintType::PartList);
  EXPECT_EQ(damaged.Copies, 0);
  EXPECT_EQ(damaged.SizeMode, TPrintSizeMode::ScreenTopLeft);
  EXPECT_EQ(damaged.LeftMm, TPrintSettings::kMaxMargin);
  EXPECT_EQ(damaged.Range, static_cast<int>(TPrintRange::CurrentPage));
  EXPECT_EQ(damaged.Numbers, TPageNumberPosition::TopLeft);
  EXPECT_EQ(damaged.TextSizeMm, TPrintSettings::kMinTextSize);
}
