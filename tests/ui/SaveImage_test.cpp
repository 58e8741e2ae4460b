// The picture export: which kind a name chooses, the settings a board keeps
// for its next export, and the files an export writes.

#include "ui/panels/SaveImageF.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

#include "board/TmExeDM.h"
#include "core/HeaderIcon.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "parts/PartKinds.h"
#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "storage/IcoReader.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"
#include "ui/PictureBoard.h"
#include "ui/panels/MovieLines.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, so a
// comparison against expected bytes fails instead of throwing.
std::vector<std::uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Picks the loader by the file's extension: ".png" and ".bmp" get their own loaders and any other
// extension is read as JPEG. Returns the pixel at row Height / 2, column Width / 2, so for the 40
// x 30 board that is index 15 * 40 + 20 = 620. It returns 0 when loading left the picture without
// pixels.
std::uint32_t CentrePixel(const std::string& path) {
  TImg picture(1, 1);
  const std::string ext = fs::path(path).extension().string();
  const bool loaded = ext == ".png"    ? LoadPngFile(picture, path)
                      : ext == ".bmp" ? LoadBitmapFileWithMask(picture, path, false)
                                      : LoadJpegFileWithMask(picture, path, false);
  EXPECT_TRUE(loaded) << path;
  if (!picture.HasPixels()) return 0;
  return picture.Pixels[static_cast<std::size_t>(picture.Height / 2) * static_cast<std::size_t>(picture.Width) +
                        static_cast<std::size_t>(picture.Width / 2)];
}

// Each test gets a 40 x 30 board whose three pages are red, green and blue, and the dialog points
// at it. Members are built in the order they are declared and destroyed in reverse, so the desktop
// and the file service exist before the dialog and outlive it.
class SaveImage : public ::testing::Test {
 protected:
  SaveImage() {
    RegisterPartKinds();
    board = PictureBoard("board", {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, 40, 30);
    dialog.Subject = board.get();
  }

  // Shows the dialog for a file name, with the folder left closed.
  void Show(const std::string& name) {
    dialog.FileName = dir.File(name);
    dialog.FormShow();
    // Set after FormShow because FormShow restores the board's stored choices, which can turn this
    // back on and would open the saved file after every export.
    dialog.OpenAfterSave = false;
  }

  TRecordingDesktop desktop;
  TFileM files{64};
  TTempDir dir;
  std::unique_ptr<TObj> board;
  TSaveImageF dialog;
};

}  // namespace

// Upper-case extensions are accepted and the caption shows the lower-case short form. ".jpeg"
// gives the same kind and caption as ".jpg" but sets LongJpegExtension, so the written file keeps
// the four-letter extension.
TEST_F(SaveImage, TheNameChoosesTheKindAndTheCaption) {
  const struct {
    const char* Name;
    TImageExportKind Kind;
    bool LongJpeg;
    const char* Caption;
  } cases[] = {{"a.bmp", TImageExportKind::Bmp, false, "保存 a.bmp"},
               {"a.JPG", TImageExportKind::Jpeg, false, "保存 a.jpg"},
               {"a.jpeg", TImageExportKind::Jpeg, true, "保存 a.jpg"},
               {"a.ico", TImageExportKind::Icon, false, "保存 a.ico"},
               {"a.gif", TImageExportKind::StillGif, false, "保存 a.gif"},
               {"a.Png", TImageExportKind::Png, false, "保存 a.png"},
               // No kind in the name: the board's last choice (none stored: BMP).
               {"a.dib", TImageExportKind::Bmp, false, "保存 a.bmp"}};
  for (const auto& c : cases) {
    Show(c.Name);
    EXPECT_EQ(dialog.ImageKind, c.Kind) << c.Name;
    EXPECT_EQ(dialog.LongJpegExtension, c.LongJpeg) << c.Name;
    EXPECT_EQ(dialog.Caption, c.Caption) << c.Name;
  }
  // The options enabled depend on the kind: PNG offers transparency and all pages but no mask or
  // compression, and an icon offers neither a size nor all pages.
  Show("a.png");
  EXPECT_TRUE(dialog.PngTransparentEnabled);
  EXPECT_TRUE(dialog.AllPagesEnabled);
  EXPECT_FALSE(dialog.ImageAndMaskEnabled);
  EXPECT_FALSE(dialog.CompEnabled);
  Show("a.ico");
  EXPECT_FALSE(dialog.SizeEnabled);
  EXPECT_FALSE(dialog.AllPagesEnabled);
}

// The first three items are fixed. The four presets keep the board's shape at heights 120, 240,
// 480 and 600 with the width rounded: for 1920 x 1080, 120 * 1920 / 1080 = 213.3 gives 213 and 240
// * 1920 / 1080 = 426.7 gives 427.
TEST_F(SaveImage, SizeListsFollowTheBoardsShape) {
  EXPECT_EQ(TSaveImageF::SizeItemsFor(1024, 768),
            (std::vector<std::string>{"今のｻｲｽﾞ", "２倍ｻｲｽﾞ", "1/2ｻｲｽﾞ", "160x120", "320x240", "640x480", "800x600"}));
  const std::vector<std::string> wide = TSaveImageF::SizeItemsFor(1920, 1080);
  EXPECT_EQ(std::vector<std::string>(wide.begin() + 3, wide.end()),
            (std::vector<std::string>{"213x120", "427x240", "853x480", "1067x600"}));

  Show("a.png");
  dialog.SaveSizeW = "400", dialog.SaveSizeH = "300";
  // Item 1 doubles the entered size, so 400 becomes 800.
  dialog.SizeSelectCBoxClick(1);
  EXPECT_EQ(dialog.SaveSizeW, "800");
  EXPECT_EQ(dialog.SaveSizeH2, "600");
  dialog.SaveSizeW = "1", dialog.SaveSizeH = "1";
  // Item 2 halves the entered size, yet 1 stays 1 rather than dropping to 0, so a size never
  // reaches zero.
  dialog.SizeSelectCBoxClick(2);
  EXPECT_EQ(dialog.SaveSizeW, "1");
  EXPECT_EQ(dialog.SaveSizeH, "1");
  // Item 0 returns to the board's own width of 40 whatever was typed.
  dialog.SizeSelectCBoxClick(0);
  EXPECT_EQ(dialog.SaveSizeW, "40");
}

TEST_F(SaveImage, TheChoicesTravelWithTheBoardAndComeBackNextTime) {
  Show("a.jpg");
  dialog.CompPosition = 10;
  dialog.AllPages = true;
  dialog.OpenAfterSave = false;
  dialog.PngTransparent = false;
  dialog.SaveSizeW = "20", dialog.SaveSizeH = "15";
  // Writes the dialog's choices into the board, so they travel with it to the next dialog.
  dialog.StoreSettings();
  const TImageExportSettings stored = TImageExportSettings::Read(*board);
  // All the switches are packed into one word of bit fields; here that is 2 + 0xA0 + 0xA00 +
  // 0x10000 + 0x80000 + 0x100000 = 0x190AA2.
  EXPECT_EQ(stored.Word, 2u | 10u << 4 | 10u << 8 | 1u << 16 | 1u << 19 | 1u << 20);
  EXPECT_EQ(stored.SavedWidth, 20);
  // The board's width at storing time is kept beside the chosen size. Further down, a board that
  // has grown to 80 wide no longer matches it, and the dialog starts from 80 again.
  EXPECT_EQ(stored.BoardWidth, 40);

  TSaveImageF next;
  next.Subject = board.get();
  // ".dib" names no known kind, so the kind comes from the board's stored choice, JPEG, and not
  // from the name.
  next.FileName = dir.File("b.dib");
  next.FormShow();
  EXPECT_EQ(next.ImageKind, TImageExportKind::Jpeg);
  EXPECT_EQ(next.CompPosition, 10);
  EXPECT_TRUE(next.AllPages);
  EXPECT_FALSE(next.OpenAfterSave);
  EXPECT_FALSE(next.PngTransparent);
  EXPECT_EQ(next.SaveSizeW, "20");

  // A board whose size changed since starts from its own size again.
  board->Width = 80;
  next.FormShow();
  EXPECT_EQ(next.SaveSizeW, "80");
}

TEST_F(SaveImage, EveryPageIsNumberedAfterCuttingTheOldNumberOnce) {
  // PageBase cuts trailing digits only when they follow an underscore, then adds "_" if the name
  // does not already end in one, then pads the page number to at least three digits. So
  // "class_012" becomes "class_000", "class12" becomes "class12_002", and 1000 keeps all four
  // digits.
  EXPECT_EQ(TSaveImageF::PageBase("class_012", 0), "class_000");
  EXPECT_EQ(TSaveImageF::PageBase("class_", 1), "class_001");
  EXPECT_EQ(TSaveImageF::PageBase("class12", 2), "class12_002");
  EXPECT_EQ(TSaveImageF::PageBase("class", 1000), "class_1000");

  // Masks left from an earlier export with masks go with the next one without.
  std::ofstream(dir.File("unit_001_M.bmp")) << "old";
  // The board shows page 1 before the export, so it is possible to check that the all-pages export
  // puts it back there.
  board->SetPagePosition(1);
  Show("unit_7.png");
  dialog.AllPages = true;
  dialog.PngTransparent = false;
  dialog.OKBtnClick();
  EXPECT_TRUE(dialog.Saved);
  // Every page gets its own numbered file in page order, and the name typed, "unit_7.png", is
  // never written itself.
  EXPECT_EQ(CentrePixel(dir.File("unit_000.png")), 0xFFFF0000u);
  EXPECT_EQ(CentrePixel(dir.File("unit_001.png")), 0xFF00FF00u);
  EXPECT_EQ(CentrePixel(dir.File("unit_002.png")), 0xFF0000FFu);
  EXPECT_FALSE(fs::exists(dir.File("unit_7.png")));
  EXPECT_FALSE(fs::exists(dir.File("unit_001_M.bmp")));
  // The board shows the page it showed before.
  EXPECT_EQ(board->PagePos, 1.0);
}

// An image part with no pixels of its own is exported at its 20 x 10 size. The check is done once
// with the transparency box ticked and once without.
TEST_F(SaveImage, AnEmptyPageIsClearInAPngWithTheBoxElseTheBoardsColour) {
  TObj empty(nullptr, "empty", kKindImage, -1);
  empty.Width = 20;
  empty.Height = 10;
  // The paper colour as the board paints it, opaque.
  ContainerFormat::SetBoardColour(*empty.GetPFile(), 0x00336699u);
  dialog.Subject = &empty;
  const struct {
    bool Transparent;
    std::uint32_t Pixel;
  } cases[] = {{true, 0x00000000u}, {false, 0xFF336699u}};
  for (const auto& c : cases) {
    Show("empty.png");
    dialog.PngTransparent = c.Transparent;
    dialog.OKBtnClick();
    ASSERT_TRUE(dialog.Saved);
    TImg picture(1, 1);
    ASSERT_TRUE(LoadPngFile(picture, dir.File("empty.png")));
    // Every pixel has to equal the expected value, so the whole file is checked and not just one
    // sample.
    const std::size_t count = static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height);
    EXPECT_EQ(std::count(picture.Pixels, picture.Pixels + count, c.Pixel), static_cast<std::ptrdiff_t>(count))
        << "transparent " << c.Transparent;
  }
}

TEST_F(SaveImage, TheCompressionBarSetsTheJpegQuality) {
  // The first value of the luminance table: libjpeg scales its base table
  // (16 at the top left) by 5000 / quality percent below 50 and by
  // 200 - 2 quality above.
  const auto firstQuantiser = [](const std::vector<std::uint8_t>& bytes) -> int {
    // Finds the first 0xFF 0xDB marker, which starts a JPEG quantisation table. Two length bytes
    // and one precision-and-table byte come next, so the table's first value sits 5 bytes past the
    // marker. Returns -1 when there is no table.
    for (std::size_t i = 0; i + 5 < bytes.size(); ++i)
      if (bytes[i] == 0xFF && bytes[i + 1] == 0xDB) return bytes[i + 5];
    return -1;
  };
  const struct {
    int Bar;
    int Quantiser;
  } cases[] = {{0, 1}, {10, 16}, {4, 6}};  // qualities 100, 50 and 80
  for (const auto& c : cases) {
    Show("quality.jpg");
    dialog.CompPosition = c.Bar;
    dialog.OKBtnClick();
    ASSERT_TRUE(dialog.Saved);
    EXPECT_EQ(firstQuantiser(Bytes(dir.File("quality.jpg"))), c.Quantiser) << "bar " << c.Bar;
  }
}

TEST_F(SaveImage, TheMoviePanelProposesAtMost480LinesUnlessTheBoardKeepsMovieSizes) {
  // A 1280 x 960 board is proposed as a 640 x 480 movie: the height is capped at 480 lines and the
  // width follows the 4:3 shape.
  board->Width = 1280;
  board->Height = 960;
  dialog.MoviePanel = true;
  Show("film.avi");
  EXPECT_EQ(dialog.SaveSizeW2, "640");
  EXPECT_EQ(dialog.SaveSizeH2, "480");
  // The image panel keeps the board's size.
  EXPECT_EQ(dialog.SaveSizeW, "1280");
  TTmExeDM dm;
  // With the keep-movie-size option on, the movie panel proposes the board's full 1280 x 960.
  SetKeepMovieSize(true);
  Show("film.avi");
  EXPECT_EQ(dialog.SaveSizeW2, "1280");
  EXPECT_EQ(dialog.SaveSizeH2, "960");
  SetKeepMovieSize(false);
  // The default button proposes the size again under the current option, so with the option off
  // the height goes back to 480.
  dialog.SetDefaultBtnClick();
  EXPECT_EQ(dialog.SaveSizeH2, "480");
}

TEST_F(SaveImage, AJpegWithAMaskAndTheShownPageOnly) {
  // Page 1 is the green page. JPEG is lossy, so the check allows some tolerance: red has to stay
  // under 16 and green has to reach over 240.
  board->SetPagePosition(1);
  Show("lesson.jpeg");
  dialog.ImageAndMask = true;
  dialog.OKBtnClick();
  ASSERT_TRUE(dialog.Saved);
  const std::uint32_t green = CentrePixel(dir.File("lesson.jpeg"));
  EXPECT_LT(green >> 16 & 0xFF, 16u);
  EXPECT_GT(green >> 8 & 0xFF, 240u);
  // Every pixel of the board is opaque: the mask is white.
  EXPECT_EQ(CentrePixel(dir.File("lesson_M.jpeg")) & 0xF0F0F0u, 0xF0F0F0u);
  // Without all pages only the shown page is written, under the name exactly as typed.
  EXPECT_FALSE(fs::exists(dir.File("lesson_000.jpeg")));

  // The board remembers the mask box; unticked, the old mask goes.
  Show("lesson.jpeg");
  EXPECT_TRUE(dialog.ImageAndMask);
  dialog.ImageAndMask = false;
  dialog.OKBtnClick();
  EXPECT_FALSE(fs::exists(dir.File("lesson_M.jpeg")));
}

TEST_F(SaveImage, MediaPartsAreLeftOutAndShownAgain) {
  // The 64 x 64 sound part is larger than the 40 x 30 board and covers it completely. A red centre
  // in the exported picture therefore proves the part was left out.
  TObj* sound = new TObj(board.get(), "Sound", kKindSound, 0);
  sound->Width = sound->Height = 64;
  std::vector<TObj*> hidden;
  // Only the parts this call hid itself are listed, so putting them back restores exactly what was
  // visible before.
  TSaveImageF::HideMediaParts(board.get(), hidden);
  EXPECT_EQ(hidden, std::vector<TObj*>{sound});
  EXPECT_TRUE(sound->Hidden);
  // Already hidden: not listed again, so the export leaves it as it was.
  std::vector<TObj*> again;
  TSaveImageF::HideMediaParts(board.get(), again);
  EXPECT_TRUE(again.empty());
  // Shown again so the export below has to do its own hiding and restoring.
  sound->Hidden = false;

  Show("plain.bmp");
  dialog.OKBtnClick();
  ASSERT_TRUE(dialog.Saved);
  EXPECT_EQ(CentrePixel(dir.File("plain.bmp")), 0xFFFF0000u);
  EXPECT_FALSE(sound->Hidden);
}

TEST_F(SaveImage, AFailedWriteIsSaidAndNotReportedAsSaved) {
  // The folder "gone" does not exist, so opening the file for writing fails.
  Show("gone/page.png");
  dialog.OKBtnClick();
  EXPECT_FALSE(dialog.Saved);
  ASSERT_FALSE(desktop.boxes().empty());
  EXPECT_NE(desktop.boxes().back().text.find("ﾌｧｲﾙ保存ｴﾗｰが発生しました。"), std::string::npos);

  // A size no picture can have is refused before anything is allocated.
  Show("huge.png");
  // 2000000000 x 2000000000 pixels cannot be held in any picture, so the export refuses the size
  // without creating the file.
  dialog.SaveSizeW = dialog.SaveSizeH = "2000000000";
  dialog.OKBtnClick();
  EXPECT_FALSE(dialog.Saved);
  EXPECT_FALSE(fs::exists(dir.File("huge.png")));
  ASSERT_FALSE(desktop.boxes().empty());
  EXPECT_NE(desktop.boxes().back().text.find("ﾌｧｲﾙ保存ｴﾗｰが発生しました。"), std::string::npos);
}

TEST_F(SaveImage, AWriteProtectedFileIsKeptAndTheFailureSaid) {
  // The child starts afresh rather than as a fork of a process whose worker
  // threads it would not have.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The folder is opened to all users so that the child process, which may run under another user
  // id, can reach the file.
  fs::permissions(dir.Path, fs::perms::all);
  for (const char* name : {"kept.png", "kept.jpg", "kept.bmp", "kept.gif"}) {
    SCOPED_TRACE(name);
    Show(name);
    const std::string path = dir.File(name);
    { std::ofstream(path) << "old"; }
    // In the child, exit code 3 means the user switch failed, 4 that the export reported it was
    // saved, 5 that the old bytes changed, and 6 that the error message was missing or did not
    // start the last box. Only code 0 passes.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Root may write any file: the export runs as a teacher's account would.
    EXPECT_EXIT(
        {
          if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
          dialog.OKBtnClick();
          if (dialog.Saved) _exit(4);
          if (Bytes(path) != std::vector<std::uint8_t>{'o', 'l', 'd'}) _exit(5);
          if (desktop.boxes().empty() || desktop.boxes().back().text.find("ﾌｧｲﾙ保存ｴﾗｰが発生しました。") != 0)
            _exit(6);
          _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(SaveImage, AnIconIsOnePageOfTheHeadersIconSize) {
  Show("mark.ico");
  dialog.AllPages = true;
  dialog.OKBtnClick();
  ASSERT_TRUE(dialog.Saved);
  // An icon file is exactly as large as the icon held in the container header.
  EXPECT_EQ(Bytes(dir.File("mark.ico")).size(), static_cast<std::size_t>(ContainerFormat::kIconSize));
  // An icon is one page whatever the page box says.
  EXPECT_FALSE(fs::exists(dir.File("mark_000.ico")));
}

TEST_F(SaveImage, TheIconFileShowsThePageAndTheBoardGetsItsOwnIconBack) {
  TPFile* file = board->GetPFile();
  ASSERT_NE(file, nullptr);
  // The board's own icon: one the user chose, all yellow.
  const std::uint32_t yellow = 0xFFFFFF00u;
  // Stores one yellow pixel under the board's "!UserIcon" entry, which DrawIcon then uses for the
  // board's icon.
  TVFile(file, board->GetPath() + "!UserIcon").Write(&yellow, sizeof yellow);
  TImg own(32, 32);
  board->DrawIcon(own, false);
  ASSERT_EQ(own.Pixels[0], yellow);
  // The header icon bits are built from the drawn 32 x 32 icon and installed. A copy of the header
  // is kept so it can be compared after the export.
  std::array<std::uint8_t, 2176> ownBits{};
  ASSERT_TRUE(MakeHeaderIconBits(own, ownBits));
  file->SetHeaderIcon(ownBits);
  const std::vector<std::uint8_t> ownHeader(file->Header.begin(), file->Header.begin() + ContainerFormat::kIconSize);

  // The shown page, blue, is what the file shows.
  board->SetPagePosition(2);
  Show("mark.ico");
  dialog.OKBtnClick();
  ASSERT_TRUE(dialog.Saved);
  TImg picture(1, 1);
  ASSERT_TRUE(ReadIcoFile(dir.File("mark.ico"), picture));
  ASSERT_EQ(picture.Width, 32);
  EXPECT_EQ(picture.Pixels[16 * 32 + 16] & 0xFFFFFFu, 0x0000FFu);

  // After the export the header has to hold the board's own yellow icon again and not the exported
  // page.
  const std::vector<std::uint8_t> after(file->Header.begin(), file->Header.begin() + ContainerFormat::kIconSize);
  EXPECT_EQ(after, ownHeader) << "the board's own icon returns to the header";
}
