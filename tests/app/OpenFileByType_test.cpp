// One file opened by its kind: what each kind of file becomes, serial
// pictures as pages, boards inside pictures and programs, and where the
// result goes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "app/Placement.h"
#include "app/OpenByKind.h"
#include "core/Bmp.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "core/SmallServices.h"
#include "documents/SaveNames.h"
#include "parts/ImageObjData.h"
#include "storage/ContainerFormat.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "script/RunSelection.h"
#include "support/GifBuilder.h"
#include "support/PipeRescue.h"

namespace {

// The caption of the button that desktop.Press clicks when the serial-pictures question comes up.
constexpr char kYes[] = "はい(&Y)";

// Fixture: an 800 x 600 centred board, with the main window in editor mode for every test.
class OpenFileByType : public AppTest {
 protected:
  OpenFileByType() {
    board = CentredBoard(800, 600);
    main.SetEditorMode(true);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder.File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Names ending exactly in ".png" are saved as PNG; every other name, including ".jpg" and
  // ".jpeg", is saved as JPEG at quality 95.
  std::string Picture(const std::string& name, int w, int h, std::uint32_t colour) {
    TImg image(w, h);
    image.Fill(colour);
    const std::string path = folder.File(name);
    if (name.ends_with(".png"))
      EXPECT_TRUE(SavePngFile(image, path, true));
    else
      EXPECT_TRUE(SaveImageAsJpegFile(image, path, 95));
    return path;
  }
  // A board of two pages; saved as a JPEG board for ".jpg"/".JPG" names, else
  // as a native container (whatever the extension says). passwordFlag sets the
  // run-time password mark with the password "pw".
  std::string SavedBoard(const std::string& name, bool passwordFlag = false) {
    TObj root(nullptr, "lesson", kKindImage, -1);
    root.Width = 320, root.Height = 240;
    root.InsertPage(1, "second", -1);
    root.RebuildPageIds();
    const std::string path = folder.File(name);
    // The extension is lowered first, so "PHOTO.JPG" also takes the JPEG branch.
    const std::string lower = LowerExtensionOf(name);
    if (lower == ".jpg" || lower == ".jpeg") {
      EXPECT_EQ(root.SaveAsJpeg(path), 0);
      return path;
    }
    {
      // The tree goes into the container's "/" stream as the object count followed by the tree;
      // the braces end the stream's scope before the header is changed and the container saved.
      TVFile stream(root.GetPFile(), "/");
      stream.Clear();
      stream.WriteInt(root.NumberObjects(0));
      root.WriteTree(stream);
    }
    auto& header = root.GetPFile()->Header;
    // The flag bit and the two password bytes are written into the header before saving, so the
    // saved file carries them.
    if (passwordFlag) {
      header[ContainerFormat::kFlagsField + 3] |= 0x01;
      header[ContainerFormat::kPasswordField] = 'p';
      header[ContainerFormat::kPasswordField + 1] = 'w';
    }
    if (lower == ".exe") {
      // A program with the board appended (the program part is a stand-in).
      const std::string program = Write("program", std::string("\x7f" "ELF") + std::string(5000, '\0'));
      EXPECT_EQ(root.GetPFile()->SaveExe(path, program), 0);
    } else {
      EXPECT_EQ(root.GetPFile()->SaveNative(path, false), 0);
    }
    return path;
  }
  // A 32 x 32 icon file.
  std::string Icon(const std::string& name) {
    std::array<std::uint8_t, 2176> bits{};
    const std::vector<std::uint8_t> ico = MakeIconFile(bits);
    return Write(name, std::string(ico.begin(), ico.end()));
  }
  // A mono 8-bit PCM wave of n samples.
  std::string Wave(const std::string& name, int n) {
    // Worked for n = 800: the RIFF size is 36 + 800 = 836, that is 4 bytes for "WAVE", 24 for the
    // fmt chunk with its header and 8 for the data header, plus the samples. The fmt fields give
    // PCM, one channel, 8000 samples a second, 8000 bytes a second, a block of 1 and 8 bits; the
    // samples alternate 0xC0 and 0x40.
    std::string b = "RIFF";
    const auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i)); };
    const auto u16 = [&](std::uint16_t v) { b += static_cast<char>(v & 0xFF), b += static_cast<char>(v >> 8); };
    u32(36 + n);
    b += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(8000), u32(8000), u16(1), u16(8);
    b += "data";
    u32(n);
    for (int i = 0; i < n; ++i) b += static_cast<char>(i % 2 ? 0x40 : 0xC0);
    return Write(name, b);
  }

  // The file in load-only mode: the pending object.
  TObj* Load(const std::string& path, int serial = 0) {
    // In load-only mode a successful open returns 1 and the part is not placed anywhere; it is
    // left as the opener's pending object, which this returns.
    EXPECT_EQ(main.Opening().OpenFileByType(path, nullptr, 0, {0, 0}, true, serial), 1);
    return main.Opening().PendingObject();
  }
  std::uint32_t FramePixel(TObj* part, int frame, int x, int y) {
    auto* data = part->GetTypeData<TImageObjData>();
    // 0xDEAD stands for "no picture", a value none of the expected colours can equal.
    if (!data) return 0xDEAD;
    std::unique_ptr<TImg> picture = data->FramePicture(frame);
    if (!picture || !picture->HasPixels()) return 0xDEAD;
    return picture->Pixels[y * picture->Width + x];
  }

  TObj* board = nullptr;
};

TEST_F(OpenFileByType, EachKindOfFileBecomesItsPart) {
  const std::uint32_t red = 0xFFFF0000;
  struct Case {
    const char* what;
    std::string path;
    int kind;
    int width, height;  // 0: not checked
    int pages;  // 0: not checked (a launcher has its own)
  };
  const std::vector<Case> cases = {
      {"a picture", Picture("photo.png", 40, 30, red), kKindImage, 40, 30, 1},
      {"a JPEG picture that is no board", Picture("snap.jpeg", 24, 16, red), kKindImage, 24, 16, 1},
      {"an icon", Icon("app.ico"), kKindImage, 32, 32, 1},
      {"a table of 3 x 5", Write("grid.csv", "1,2,3\n4,5,6\n7,8,9\n1,2,3\n4,5,6\n"), kKindTable, 300, 156, 1},
      {"a text", Write("notes.txt", "hello board"), kKindText, 0, 0, 1},
      {"a program that holds no board", Write("tool.exe", "MZ not a board"), kKindExe, 0, 0, 0},
      {"a shortcut", Write("go.desktop", "[Desktop Entry]\nType=Link\nURL=http://example.com/\n"), kKindExe, 0, 0, 0},
      {"a file of no known kind", Write("data.xyz", "nothing to import"), kKindExe, 0, 0, 0},
      {"a native board", SavedBoard("lesson.bhn"), kKindImage, 320, 240, 2},
      {"a JPEG board under an upper-case name", SavedBoard("PHOTO.JPG"), kKindImage, 320, 240, 2},
      {"a program holding a board", SavedBoard("packaged.exe"), kKindImage, 320, 240, 2},
      {"a .bhn that is no board", Write("broken.bhn", "not a board"), kKindExe, 0, 0, 0},
  };
  // Each file is loaded alone in load-only mode, so its part has no parent and its kind, size and
  // page count are read straight from it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObj* part = Load(c.path);
    ASSERT_NE(part, nullptr);
    // A JPEG board keeps its root compressed.
    EXPECT_TRUE(part->Kind == c.kind || (c.kind == kKindImage && part->Kind == kKindImageCompressed)) << part->Kind;
    if (c.width) {
      EXPECT_EQ(part->Width, c.width);
      EXPECT_EQ(part->Height, c.height);
    }
    if (c.pages) {
      EXPECT_EQ(part->PageCount(), c.pages);
    }
    EXPECT_EQ(part->Parent, nullptr);
  }
  // Only the file that claimed to be a board and was none was told about.
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_NE(desktop.boxes()[0].text.find("broken.bhn"), std::string::npos);
}

TEST_F(OpenFileByType, AWaveBecomesASoundPartThatPlaysOnAClick) {
  TObj* part = Load(Wave("bell.wav", 800));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Kind, kKindSound);
  // The sound part's memo is built from the file's name without its extension.
  EXPECT_EQ(part->Memo, "ｸﾘｯｸで\"bell\"ｻｳﾝﾄﾞを再生します。");
  EXPECT_EQ(part->MouseModes & 0x0F, 3);
}

TEST_F(OpenFileByType, AWaveNoImporterReadsEndsAsALauncher) {
  // The file begins like a wave but has no chunks that can be read, so it is opened as a launcher
  // instead of failing.
  TObj* part = Load(Write("noise.wav", "RIFF....WAVEjunk"));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Kind, kKindExe);
}

// Two 4 x 3 frames over a red-and-green palette, the first all index 0 and the second all index 1;
// each frame becomes a page, so page 1 reads green.
TEST_F(OpenFileByType, AGifBecomesAnImagePartOfItsFrames) {
  TGifBuild build;
  build.Width = 4, build.Height = 3;
  build.Palette = {0xFF0000, 0x00FF00};
  for (std::uint8_t index : {0, 1}) {
    TGifBuildFrame frame;
    frame.Width = 4, frame.Height = 3;
    frame.Indices.assign(12, index);
    frame.Control = true;
    build.Frames.push_back(frame);
  }
  const std::vector<std::uint8_t> gif = BuildGif(build);
  TObj* part = Load(Write("wave.gif", std::string(gif.begin(), gif.end())));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Kind, kKindImage);
  EXPECT_EQ(part->PageCount(), 2);
  EXPECT_EQ(FramePixel(part, 1, 0, 0), 0xFF00FF00u);
}

TEST_F(OpenFileByType, ABitmapStoredAsAnIconLosesItsTopLeftColour) {
  TImg image(4, 4);
  image.Fill(0xFF112233);
  // Index 5 of the 4-wide image is pixel (1, 1): it keeps its red, while the top-left colour,
  // shared by all the other pixels, becomes see-through.
  image.Pixels[5] = 0xFFFF0000;
  const std::vector<std::uint8_t> bmp = EncodeBmp(image.Pixels, 4, 4, 4);
  TObj* part = Load(Write("logo.ico", std::string(bmp.begin(), bmp.end())));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Kind, kKindImage);
  EXPECT_EQ(FramePixel(part, 0, 0, 0) >> 24, 0u);
  EXPECT_EQ(FramePixel(part, 0, 1, 1), 0xFFFF0000u);
}

TEST_F(OpenFileByType, AnUnreadablePictureIsToldAndGivesNothing) {
  const std::string path = Write("broken.jpg", "neither a board nor a picture");
  // A pending object left from before must not survive a failed load: the failed Load returns null
  // instead of the old part.
  main.Opening().SetPendingObject(std::make_unique<TObj>(nullptr, "old", kKindImage, -1));
  EXPECT_EQ(Load(path), nullptr);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "JPEGﾌｧｲﾙ\r" + path + "\rの読み込みｴﾗｰが発生しました。");

  const std::size_t before = board->Children.size();
  // The same file in insert mode returns 0 and adds nothing to the board.
  EXPECT_EQ(main.Opening().OpenFileByType(path, board, 0, {400, 300}, false, 0), 0);
  EXPECT_EQ(board->Children.size(), before);
}

// A pipe dropped or chosen under a file's name is said to hold no file at
// once. Should a reader wait on it, a writer comes after the deadline and
// goes again, so that the test fails instead of hanging.
TEST_F(OpenFileByType, APipeUnderAFilesNameIsToldAndNotWaitedOn) {
  // One fifo per extension, plus one with none, each made under the test folder; TPipeRescue
  // writes into it late, so an open that waits on it is seen through CodeReturned.
  for (const char* name : {"pipe.png", "pipe.gif", "pipe.jpg", "pipe.csv", "pipe.txt", "pipe.wav", "pipe"}) {
    SCOPED_TRACE(name);
    const std::string path = folder.File(name);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    TPipeRescue rescue(path);
    const std::size_t boxes = desktop.boxes().size(), parts = board->Children.size();
    main.Opening().OpenFileByType(path, board, 0, {400, 300}, false, 0);
    EXPECT_FALSE(rescue.CodeReturned()) << "the open waited for a writer into the pipe";
    ASSERT_EQ(desktop.boxes().size(), boxes + 1);
    EXPECT_EQ(desktop.boxes().back().text, "ﾌｧｲﾙ " + path + " が開けません。\rﾃﾞｰﾀを保存したﾌｧｲﾙではありません(装置などです)。");
    EXPECT_EQ(board->Children.size(), parts);
  }
}

// A picture that breaks off is added as far as it was read, and the user is
// told so, as at the start.
TEST_F(OpenFileByType, APictureThatBreaksOffIsAddedAsReadAndToldOf) {
  TImg image(256, 192);
  // Each pixel gets a colour from a multiplication by a large constant, so neighbouring pixels
  // differ, and cutting the file to two thirds leaves a picture that is only partly read.
  for (int i = 0; i < 256 * 192; ++i) image.Pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  const std::string whole = folder.File("whole.jpg");
  ASSERT_TRUE(SaveImageAsJpegFile(image, whole, 95));
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string path = Write("cut.jpg", bytes.substr(0, bytes.size() * 2 / 3));
  const std::size_t parts = board->Children.size();

  EXPECT_EQ(main.Opening().OpenFileByType(path, board, 0, {400, 300}, false, 0), 0);

  ASSERT_EQ(board->Children.size(), parts + 1);
  EXPECT_EQ(board->Children.back()->Width, 256);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "ﾌｧｲﾙ " + path +
                                         " の画像は途中までしか読み込めませんでした。\r\rﾌｧｲﾙが途中で切れているか、"
                                         "壊れています。\r読み込めた部分を部品にします。元のﾌｧｲﾙは変更しません。");
}

// Sorting by name length and then by text gives a1, a2, A10. The JPEG a3 and the differently named
// b4 are left out, leaving three pages.
TEST_F(OpenFileByType, SerialPicturesBecomePagesSortedByLengthThenText) {
  const std::string first = Picture("a1.png", 20, 10, 0xFF0000FF);
  Picture("a2.png", 20, 10, 0xFF00FF00);
  Picture("A10.png", 10, 4, 0xFFFF0000);  // smaller: centred on the first one's size
  Picture("a3.jpg", 20, 10, 0xFF000000);  // another kind: left out
  Picture("b4.png", 20, 10, 0xFF000000);  // another name: left out
  desktop.Press(kYes);
  // The busy cursor holds no capture while the question waits for a click.
  bool captured = true;
  desktop.DuringNextBox([&] { captured = desktop.HasMouseCapture(); });
  TObj* part = Load(first, 1);
  EXPECT_FALSE(captured);
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  // The question names the first two files of the series.
  EXPECT_NE(desktop.boxes()[0].text.find("[ a1.png , a2.png ... ]"), std::string::npos);
  ASSERT_EQ(part->PageCount(), 3);
  EXPECT_EQ(part->Width, 20);
  EXPECT_EQ(FramePixel(part, 0, 10, 5), 0xFF0000FFu);
  EXPECT_EQ(FramePixel(part, 1, 10, 5), 0xFF00FF00u);
  EXPECT_EQ(FramePixel(part, 2, 10, 5), 0xFFFF0000u);
  // Worked: the 10 x 4 picture centred on the first page's 20 x 10 covers x 5 to 14 and y 3 to 6,
  // so (10, 5) is red and (0, 0), outside it, is see-through.
  EXPECT_EQ(FramePixel(part, 2, 0, 0) >> 24, 0u);
}

TEST_F(OpenFileByType, TheSerialQuestionFollowsItsRememberedAnswer) {
  const std::string first = Picture("p1.png", 8, 8, 0xFF0000FF);
  Picture("p2.png", 8, 8, 0xFF00FF00);
  // A remembered answer of 1 opens only the chosen file and 2 opens the whole series, and neither
  // of them shows the question.
  for (const auto& [answer, pages] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}}) {
    main.Opening().SetSerialImageAnswer(answer);
    TObj* part = Load(first, 1);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->PageCount(), pages);
  }
  EXPECT_TRUE(desktop.boxes().empty());
  // Without the serial switch no question is asked either.
  main.Opening().SetSerialImageAnswer(0);
  EXPECT_EQ(Load(first, 0)->PageCount(), 1);
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(OpenFileByType, SerialJpegPagesHoldEveryPixelOfTheirFilesAsDecodedAlone) {
  // More files than are decoded ahead, each with detail the coder keeps; the
  // pictures are decoded into the buffers of those stored before them.
  constexpr int kFiles = 9;
  std::vector<std::string> paths;
  for (int i = 1; i <= kFiles; ++i) {
    TImg image(48, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x)
        image.Pixels[y * 48 + x] = 0xFF000000u | std::uint32_t(x * 5 + i * 20) << 16 | std::uint32_t(y * 7) << 8 |
                                   std::uint32_t((x ^ y) * 3 + i);
    paths.push_back(folder.File("shot" + std::to_string(i) + ".jpg"));
    ASSERT_TRUE(SaveImageAsJpegFile(image, paths.back(), 80));
  }
  // A file cut short still opens, its missing rows as the decoder fills them.
  std::ifstream in(paths[6], std::ios::binary);
  const std::string cut((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Write("shot7.jpg", cut.substr(0, cut.size() * 3 / 4));
  main.Opening().SetSerialImageAnswer(2);
  TObj* part = Load(paths[0], 1);
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(part->PageCount(), kFiles);
  auto* data = part->GetTypeData<TImageObjData>();
  ASSERT_NE(data, nullptr);
  for (int i = 0; i < kFiles; ++i) {
    TImg alone(1, 1);
    bool incomplete = false;
    // Each file decoded on its own gives the reference pixels that its page must match exactly,
    // the cut file included.
    ASSERT_TRUE(LoadJpegFileWithMask(alone, paths[static_cast<std::size_t>(i)], false, incomplete));
    EXPECT_EQ(incomplete, i == 6);
    std::unique_ptr<TImg> page = data->FramePicture(i);
    ASSERT_TRUE(page && page->HasPixels());
    ASSERT_EQ(page->Width, 48);
    ASSERT_EQ(page->Height, 32);
    EXPECT_TRUE(std::equal(alone.Pixels, alone.Pixels + 48 * 32, page->Pixels)) << "page " << i;
  }
}

TEST_F(OpenFileByType, AnUnreadableSerialPictureIsToldByNameAndOpensNothing) {
  main.Opening().SetSerialImageAnswer(2);
  // s3 and s6 are both unreadable, s6 being written as a picture first and then overwritten; the
  // single box names s3, the first one in the series, and the load returns nothing.
  for (const auto& [ext, kind] : std::vector<std::pair<std::string, std::string>>{{".png", "PNG"}, {".jpg", "JPEG"}}) {
    const std::size_t boxes = desktop.boxes().size();
    const std::string first = Picture("s1" + ext, 8, 8, 0xFF0000FF);
    Picture("s2" + ext, 8, 8, 0xFF00FF00);
    const std::string broken = Write("s3" + ext, "not a picture");
    // More than are read ahead follow it, one of them unreadable too.
    for (int i = 4; i <= 9; ++i) Picture("s" + std::to_string(i) + ext, 8, 8, 0xFFFF0000);
    Write("s6" + ext, "nor this");
    EXPECT_EQ(Load(first, 1), nullptr) << ext;
    ASSERT_EQ(desktop.boxes().size(), boxes + 1) << ext;
    EXPECT_EQ(desktop.boxes().back().text, kind + "ﾌｧｲﾙ\r" + broken + "\rの読み込みｴﾗｰが発生しました。");
  }
}

TEST_F(OpenFileByType, ALonePictureIsNotAskedAbout) {
  TObj* part = Load(Picture("a1.png", 8, 8, 0xFF0000FF), 1);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->PageCount(), 1);
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(OpenFileByType, APasswordBoardAsksUnlessTheRememberFileHoldsThisComputersCode) {
  const std::string path = SavedBoard("locked.exe", true);
  // A wrong password opens nothing and shows one input box, whose caption carries the file's name.
  desktop.AnswerInput("wrong", true);
  EXPECT_EQ(Load(path), nullptr);
  ASSERT_EQ(desktop.inputs().size(), 1u);
  EXPECT_EQ(desktop.inputs()[0].caption, "ﾊﾟｽﾜｰﾄﾞ入力 - locked.exe");

  desktop.AnswerInput("pw", true);
  ASSERT_NE(Load(path), nullptr);
  EXPECT_EQ(main.Opening().PendingObject()->PageCount(), 2);

  // Once the remember file next to the board holds this computer's code for "pw", the board loads
  // with no further input box, so the count stays at 2.
  Write("locked_Password.txt", "saved: " + MakeMachinePasswordCode("pw") + "\n");
  ASSERT_NE(Load(path), nullptr);
  EXPECT_EQ(desktop.inputs().size(), 2u);
}

TEST_F(OpenFileByType, InsertingPutsThePartAtThePointMovableAndSelected) {
  const std::string path = Picture("photo.png", 40, 30, 0xFFFF0000);
  EXPECT_EQ(main.Opening().OpenFileByType(path, board, 0, {500, 200}, false, 0), 0);
  ASSERT_EQ(board->Children.size(), 1u);
  TObj* placed = board->Children[0];
  EXPECT_EQ(placed->Name, "photo");
  EXPECT_DOUBLE_EQ(placed->X, 100);
  EXPECT_DOUBLE_EQ(placed->Y, 100);
  EXPECT_EQ(placed->MouseFlags & 0x0F, 4);
  EXPECT_EQ(SelectedPart(), placed);
}

TEST_F(OpenFileByType, InsertingTakesThePendingObjectWhenThePathIsEmpty) {
  main.Opening().SetPendingObject(std::make_unique<TObj>(nullptr, "waiting", kKindImage, -1));
  // An empty path makes the open take the pending object, which leaves the opener, so the pending
  // object is null afterwards.
  EXPECT_EQ(main.Opening().OpenFileByType("", board, 0, {400, 300}, false, 0), 0);
  EXPECT_EQ(main.Opening().PendingObject(), nullptr);
  ASSERT_EQ(board->Children.size(), 1u);
  EXPECT_EQ(board->Children[0]->Name, "waiting");
}

TEST_F(OpenFileByType, AddingAsPagesStopsAboveAThousandPages) {
  const std::string path = Picture("photo.png", 8, 8, 0xFFFF0000);
  // A target already at 1000 pages still takes the picture with no box; at 1001 pages the open
  // adds nothing and shows one box.
  for (const auto& [pages, inserts] : std::vector<std::pair<int, bool>>{{1000, true}, {1001, false}}) {
    SCOPED_TRACE(pages);
    // A new target is made on each pass, so the page count checked is that pass's own.
    auto* target = new TObj(board, "book", kKindImage, board->CurPage);
    while (target->PageCount() < pages) target->InsertPage(target->PageCount(), "", -1);
    const int boxes = static_cast<int>(desktop.boxes().size());
    const std::size_t children = board->Children.size();
    main.Opening().OpenFileByType(path, target, 3, {400, 300}, false, 0);
    EXPECT_EQ(static_cast<int>(desktop.boxes().size()) - boxes, inserts ? 0 : 1);
    EXPECT_EQ(board->Children.size() + target->Children.size() > children, inserts);
  }
  EXPECT_EQ(desktop.boxes().back().text, "すでにページ数が1000を超えているため追加出来ません。");
}

TEST_F(OpenFileByType, LoadOnlyNeverTouchesTheTargetOrTheSelection) {
  auto* other = new TObj(board, "other", kKindImage, board->CurPage);
  SelectPart(other);
  main.Opening().OpenFileByType(Picture("photo.png", 8, 8, 0xFFFF0000), board, 0, {400, 300}, true, 0);
  // The board still holds only "other"; the loaded picture stays pending and the selection is
  // unchanged.
  EXPECT_EQ(board->Children.size(), 1u);
  EXPECT_EQ(SelectedPart(), other);
  ASSERT_NE(main.Opening().PendingObject(), nullptr);
}

TEST_F(OpenFileByType, PlacementReplaceBoardMakesTheFileTheShownBoard) {
  const std::string path = SavedBoard("next.bhn");
  // Placement ReplaceBoard makes the loaded board, with its two pages and its width of 320, the
  // main window's board root.
  main.Opening().OpenFileByType(path, board, PlacementNumber(TPlacement::ReplaceBoard), {0, 0}, false, 0);
  ASSERT_NE(main.BoardRoot(), nullptr);
  EXPECT_EQ(main.BoardRoot()->PageCount(), 2);
  EXPECT_EQ(main.BoardRoot()->Width, 320);
}

}  // namespace
