// @Set and @Get of part settings, the part functions and Load, compiled from
// source and run on the stack machine.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "CompiledCode.h"
#include "core/Img.h"
#include "model/PartTreeHosts.h"
#include "model/ValData.h"
#include "platform/PosixFile.h"
#include "platform/Shell.h"
#include "script/PartFunctionHost.h"
#include "script/PrintF.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/NeutralPartTreeHosts.h"
#include "support/RecordingShell.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace {

// Table attributes and pixels as a test sets them, with what was asked.
class TRecordingPartHost : public TPartFunctionHost {
 public:
  // The answer 4 for "items" is what makes the table test below expect four recorded calls; other
  // names answer 0.
  int SetTableAttribute(TObj*, const std::string& name, int index, const std::string& value) override {
    TableSets.push_back({name + "=" + value, index});
    return name == "items" ? 4 : 0;
  }
  // Only "rowatmouse" has a value; any other name is left unanswered.
  std::optional<std::string> GetTableAttribute(TObj*, const std::string& name) override {
    if (name == "rowatmouse") return std::string("7");
    return std::nullopt;
  }
  // The unknown-names test relies on this: @Get("items") on a part that is not a table is then
  // known and empty.
  bool IsTableAttributeName(const std::string& name) const override { return name == "items"; }
  bool HasPixels(TObj*) const override { return true; }
  // Each read is logged. With Pixel left at 0, the value y*16+x differs for every coordinate, as
  // long as x stays below 16.
  std::uint32_t PartPixel(TObj*, int x, int y) override {
    Reads.emplace_back(x, y);
    return Pixel ? Pixel : static_cast<std::uint32_t>(y * 16 + x);
  }
  void FreePixelCache(TObj*) override { ++Frees; }
  void CardCommand(TObj*, const std::string&, TObj*) override {}
  void PageMessage(TObj*, const std::string&) override {}
  void ToolCommand(const std::string&) override {}

  std::vector<std::pair<std::string, int>> TableSets;
  std::vector<std::pair<int, int>> Reads;
  std::uint32_t Pixel = 0;
  int Frees = 0;
};

// Compiles script source into the fixture's part and runs it, with the recording host installed
// and the part's page times unset. TearDown clears RunInProgress because some tests set it on sim.
class PartFunctions : public CompiledPart {
 protected:
  TExecDM exec;
  TPrintF print;
  TSimMainF sim;
  TRecordingPartHost host;

  void SetUp() override {
    SetPartFunctionHost(&host);
    // The page time vectors in later tests have three entries, so after these two inserts the part
    // has three pages.
    part->InsertPage(1, "", -1);
    part->InsertPage(2, "", -1);
    part->PageTimes.reset();
    exec.CurrentPart = part;
  }
  void TearDown() override {
    SetPartFunctionHost(nullptr);
    sim.RunInProgress = false;
  }
  void RunSource(const std::string& source) {
    ASSERT_TRUE(Compile(source)) << Messages();
    compiler.RunPartCode(part, false);
  }
  // Var gives a word index, and the variable sits at half of it; a negative index means the name
  // is unknown.
  const TValData* V(const std::string& name) {
    const int v = Var(name);
    if (v < 0) return nullptr;
    return part->Variables[static_cast<std::size_t>(v) / 2].Variable();
  }
  std::string Text(const std::string& name, int i = 0) {
    const TValData* v = V(name);
    return v ? v->TextAt(i) : "<none>";
  }
  double Real(const std::string& name, int i = 0) {
    const TValData* v = V(name);
    return v ? v->RealAt(i) : -999;
  }
  // An empty result means nothing was queued for the message window.
  std::string Lines() const {
    std::string all;
    for (const std::string& line : print.Queue) all += line + "\n";
    return all;
  }
  // Unset page times read as an empty vector, so tests compare them with plain vectors.
  std::vector<std::int32_t> PageTimes() const { return part->PageTimes.value_or(std::vector<std::int32_t>{}); }
};

// Names match regardless of case and a leading space. Page times are stored in whole milliseconds,
// rounding half up: 0.0004 s gives 0 ms and 0.0005 s gives 1 ms. The other settings are clamped to
// their ranges. animmaxwaittime of 70 s is 70000 ms, which kept in 16 bits is 70000 - 65536 = 4464
// ms, read as "4.464". NaN reads as 0.
TEST_F(PartFunctions, SetAndGetTable) {
  struct TCase {
    const char* Name;
    const char* Value;
    int Index;
    const char* Read;
  } cases[] = {
      {" PageTime", "0.0004", -1, "0"},
      {"pagetime", "0.0005", -1, "0.001"},
      {"PAGETIME", "-1", -1, "-1"},
      {"animmode", "-3", -1, "0"},
      {"animmode", "1", -1, "1"},
      {"animmode", "7", -1, "2"},
      {"mousejumppage", "-9", -1, "-4"},
      {"mousejumppage", "99", -1, "2"},
      {"animeffecttime", "10", -1, "4"},
      {"animeffecttime", "0.6", -1, "0.5"},
      {"animeffectmode", "300", -1, "255"},
      {"animeffectparam", "-5", -1, "0"},
      {"mousemode", "20", -1, "15"},
      {"mouseparentmode", "3", -1, "3"},
      {"mousedragmode", "-1", -1, "0"},
      {"dispanim", "0.5", -1, "0"},
      {"loopanim", "2", -1, "1"},
      {"autozeropage", "1", -1, "1"},
      {"mouseoveranim", "1", -1, "1"},
      {"animcount", "300", -1, "255"},
      {"animminwaittime", "1.5", -1, "1.5"},
      {"animmaxwaittime", "70", -1, "4.464"},  // 70000 kept in 16 bits
      {"memo", "a note", -1, "a note"},
      {"animcount", "1e300", -1, "255"},
      {"animcount", "nan", -1, "0"},
  };
  for (const TCase& c : cases) {
    // Page settings raise RepeatCount, so it is reset before each case.
    exec.RepeatCount = 0;
    exec.SetAttribute(part, c.Name, c.Index, c.Value);
    EXPECT_EQ(exec.GetAttribute(part, c.Name, 0), c.Read) << c.Name << " " << c.Value;
  }
  // Names that are known but unset read empty, and none of these reads prints a message.
  EXPECT_EQ(exec.GetAttribute(part, "name", -1), "P");
  EXPECT_EQ(exec.GetAttribute(part, "tool", -1), "");
  EXPECT_EQ(exec.GetAttribute(&root, "posz", -1), "");
  EXPECT_EQ(Lines(), "");
}

TEST_F(PartFunctions, PageSettingsRaiseTheRepeatCountAndTakeTheIndex) {
  exec.RepeatCount = 0;
  // Index 5 is past the three pages, so nothing is stored, yet RepeatCount becomes the page count,
  // 3.
  exec.SetAttribute(part, "pagetime", 5, "3");  // beyond the pages: nothing
  EXPECT_FALSE(part->PageTimes);
  EXPECT_EQ(exec.RepeatCount, 3);
  // Index 1 is the second page. Setting it fills the others with the default of 1000 ms.
  exec.SetAttribute(part, "pagetime", 1, "2");
  EXPECT_EQ(PageTimes(), (std::vector<std::int32_t>{1000, 2000, 1000}));
  // An index outside the pages, here 99 or -1, reads the default.
  EXPECT_EQ(exec.GetAttribute(part, "pagetime", 99), "1");
  EXPECT_EQ(exec.GetAttribute(part, "pagetime", 1), "2");
  EXPECT_EQ(exec.GetAttribute(part, "pagetime", -1), "1");

  // Run from a statement, the two-argument form sets every page in turn.
  RunSource("a = @Set(\"pagetime\", 2.5); b = @Get(\"PageTime\");");
  // 2.5 s is stored as 2500 ms.
  EXPECT_EQ(part->DefaultPageTime, 2500);
  EXPECT_EQ(PageTimes(), (std::vector<std::int32_t>{2500, 2500, 2500}));
  EXPECT_EQ(Text("b"), "2.5");
  EXPECT_EQ(Lines(), "");
}

TEST_F(PartFunctions, UnknownNamesAreReportedAsWritten) {
  // Each report ends the first run of the part's statements: one at a time.
  for (const char* source : {"a = @Set(\" Bogus \", 1);", "b = @Get(\"Nothing\");", "c = @Get(\"card\");",
                             "d = @Get(\"items\");"})
    RunSource(source);
  // The name is printed exactly as written, so " Bogus " puts two spaces on each side.
  EXPECT_NE(Lines().find("@Set  Bogus  is not found."), std::string::npos) << Lines();
  EXPECT_NE(Lines().find("@Get Nothing is not found."), std::string::npos) << Lines();
  EXPECT_NE(Lines().find("@Get card is not found."), std::string::npos) << Lines();
  // A table attribute name of a part that is no table is known and empty.
  EXPECT_EQ(Lines().find("items"), std::string::npos) << Lines();
}

// "T@" sends @Set and @Get to the child T. The first call carries index -1, and the host's answer
// of 4 repeats it up to index 3.
TEST_F(PartFunctions, TableAttributesGoToTheTableAndRaiseTheRepeatCount) {
  TObj* table = new TObj(part, "T", kKindTable, 0);
  RunSource("a = T@Set(\"Items\", 9); r = T@Get(\"rowatmouse\");");
  ASSERT_EQ(host.TableSets.size(), 4u) << Lines();
  EXPECT_EQ(host.TableSets[0], std::make_pair(std::string("items=9"), -1));
  EXPECT_EQ(host.TableSets[3], std::make_pair(std::string("items=9"), 3));
  EXPECT_EQ(Text("r"), "7");
  (void)table;
}

// Channel 5 reads all Width*Height = 12 pixels in row order, then frees the host's pixel cache
// once.
TEST_F(PartFunctions, GetImageChannelFiveVisitsEveryPixelRowByRow) {
  part->Width = 4;
  part->Height = 3;
  RunSource("a = @GetImage(5, 0, 0);");
  ASSERT_EQ(host.Reads.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(host.Reads[static_cast<std::size_t>(i)], std::make_pair(i % 4, i / 4));
  EXPECT_EQ(host.Frees, 1);
}

// Coordinates (0, 0) read the centre of the 4 x 3 part, (4/2, 3/2). With pixel 0xFF102030, channel
// 0 gives the top byte and channels 1 to 3 give the next bytes in turn. Channel 4 gives a negative
// value and channel 9 gives 0. Coordinates of 1e300 still read a pixel.
TEST_F(PartFunctions, GetImageChannelsAndCoordinates) {
  part->Width = 4;
  part->Height = 3;
  host.Pixel = 0xFF102030;
  RunSource("a = @GetImage(0, 0, 0); r = @GetImage(1, 0, 0); b = @GetImage(3, 0, 0); w = @GetImage(4, 0, 0);"
            "z = @GetImage(9, 0, 0); e = @GetImage(2, 1e300, -1e300);");
  EXPECT_EQ(host.Reads.front(), std::make_pair(2, 1));  // the centre
  EXPECT_EQ(Real("a"), 255);
  EXPECT_EQ(Real("r"), 0x10);
  EXPECT_EQ(Real("b"), 0x30);
  EXPECT_LT(Real("w"), 0);
  EXPECT_EQ(Real("z"), 0);
  EXPECT_EQ(Real("e"), 0x20);
}

// GetImagePixel reports the storage index through its last argument; a negative index means the
// point is outside the image.
void Put(TImg& image, int x, int y, std::uint32_t pixel) {
  std::int64_t index = -1;
  GetImagePixel(image, x, y, &index);
  ASSERT_GE(index, 0);
  image.Pixels[index] = pixel;
}

// An image of 11 x 11 pixels centred on the origin.
TImg Square(std::uint32_t outside) {
  // The rect ends at 6 while the loops stop at 5, so its right and bottom edges are exclusive.
  TImg image(TRect{-5, -5, 6, 6});
  for (int y = -5; y <= 5; ++y)
    for (int x = -5; x <= 5; ++x) Put(image, x, y, outside);
  return image;
}

// Radius r covers the square of side 2r - 1: radius 3 covers 5 x 5 and radius 2 covers 3 x 3.
// Radii 0, 1 and -7 read only the centre. Mode 0 averages the top byte with integer division: 2057
// / 9 = 228.
TEST(SampleDisc, RadiusSelectsTheSquareAndTheDisc) {
  TImg image = Square(0);
  for (int y = -2; y <= 2; ++y)
    for (int x = -2; x <= 2; ++x) Put(image, x, y, 0xFF000000);
  EXPECT_EQ(SampleDisc(image, 0, 0, 3, 0), 255);  // the 25 pixels of the 5 x 5 square
  Put(image, 0, 0, 0x11000000);
  for (int radius : {0, 1, -7}) EXPECT_EQ(SampleDisc(image, 0, 0, radius, 0), 0x11) << radius;
  // Radius 2: the 3 x 3 square, eight opaque and the centre: 8 * 255 + 17 over 9.
  EXPECT_EQ(SampleDisc(image, 0, 0, 2, 0), (8 * 255 + 17) / 9);
}

// The eight outer red bytes of 0x20 plus the centre's 0xFF make 256 + 255 = 511, and 511 / 9
// truncates to 56. Modes 15 and -1 give 0.
TEST(SampleDisc, ModesChannelsAndRounding) {
  TImg image = Square(0xFF204060);
  Put(image, 0, 0, 0x80FF0010);
  EXPECT_EQ(SampleDisc(image, 0, 0, 2, 7), 0x40);  // maximum of green
  EXPECT_EQ(SampleDisc(image, 0, 0, 2, 6), 0xFF);  // maximum of red
  EXPECT_EQ(SampleDisc(image, 0, 0, 2, 14), static_cast<std::int32_t>(0x80200010));
  // Average of red over 9, toward zero: 511 / 9.
  EXPECT_EQ(SampleDisc(image, 0, 0, 2, 1), 56);
  EXPECT_EQ(SampleDisc(image, 0, 0, 2, 15), 0);
  EXPECT_EQ(SampleDisc(image, 0, 0, 2, -1), 0);
  // A huge radius stays within its square (pixels outside the image read 0).
  EXPECT_EQ(SampleDisc(image, 0, 0, 100000, 11), 0);
}

// @Run starts nothing unless sim.RunInProgress is set. The wait is rounded to whole milliseconds,
// half up: 0.0005 s waits 1 ms and 0.0004 s waits 0 ms.
TEST_F(PartFunctions, RunWaitsInWholeMillisecondsOnlyWhileTheBoardRuns) {
  RunSource("a = @Run(2, 0.0005);");
  EXPECT_EQ(part->AnimRunning, 0);
  sim.RunInProgress = true;
  RunSource("a = @Run(2, 0.0005);");
  EXPECT_EQ(part->AnimRunning, 1);
  EXPECT_EQ(part->AnimCountLeft, 2);
  EXPECT_EQ(part->AnimWaitLeft, 1);
  RunSource("a = @Stop();");
  EXPECT_EQ(part->AnimRunning, 0);
  RunSource("a = @Run(3, 0.0004);");
  EXPECT_EQ(part->AnimWaitLeft, 0);
  RunSource("a = @Stop();");
}

// A page number past the end goes to the last page, and -1e300 goes to the first. A call with one
// argument sets the default, 3000 ms, and drops the per-page times.
TEST_F(PartFunctions, SetPageTime) {
  RunSource("a = @SetPageTime(5, 4);");
  EXPECT_EQ(PageTimes(), (std::vector<std::int32_t>{1000, 1000, 4000}));
  RunSource("a = @SetPageTime(-1e300, 0.25);");
  EXPECT_EQ(PageTimes(), (std::vector<std::int32_t>{250, 1000, 4000}));
  RunSource("a = @SetPageTime(3);");
  EXPECT_FALSE(part->PageTimes);
  EXPECT_EQ(part->DefaultPageTime, 3000);
  EXPECT_EQ(part->ChangeFlags & 0x73, 0x73);
}

// The extension is lower-cased and ends at '?' or at a line break. A dot in a directory name,
// behind either kind of separator, is ignored. Resolution trims spaces, turns backslashes into
// slashes and joins the path to the base with one slash. A drive path stays as it is, but not when
// its colon follows a '?'.
TEST(LoadPaths, ExtensionAndResolution) {
  EXPECT_EQ(LoadExtension("a.jpeg?x"), "jpeg");
  EXPECT_EQ(LoadExtension("dir.v2/A.BHN"), "bhn");
  EXPECT_EQ(LoadExtension("dir.v2\\name"), "");
  EXPECT_EQ(LoadExtension("a.bhn\nmore.txt"), "bhn");
  EXPECT_EQ(ResolveLoadPath("/b.bhn", "/base/"), "/base/b.bhn");
  EXPECT_EQ(ResolveLoadPath(" sub\\a.jpeg?x ", "/base"), "/base/sub/a.jpeg?x");
  EXPECT_EQ(ResolveLoadPath("C:\\b.bhn", "/base/"), "C:/b.bhn");
  EXPECT_EQ(ResolveLoadPath("q?c:x.bhn", "/base/"), "/base/q?c:x.bhn");
}

// Relative Load paths resolve against this folder, which the fixture points at its temporary
// directory.
class TFolderBoardHost : public TNeutralBoardHost {
 public:
  std::string DataFolder() const override { return Folder; }
  std::string Folder;
};

class LoadFunction : public PartFunctions {
 protected:
  TTempDir dir;
  TFolderBoardHost board;
  // The previous board host is captured at construction, before SetUp replaces it, so TearDown can
  // put it back.
  TBoardHost* previousBoard = &BoardHost();
  TRecordingShell shell;
  TFileM files;

  // The base SetUp runs first and the base TearDown runs last, so the hosts are removed in the
  // reverse of the order they were installed.
  void SetUp() override {
    PartFunctions::SetUp();
    board.Folder = dir.Path;
    SetBoardHost(&board);
    InstallShell(&shell);
  }
  void TearDown() override {
    InstallShell(nullptr);
    SetBoardHost(previousBoard);
    PartFunctions::TearDown();
  }
  // Writes a one-byte file, so the file exists for Load to find.
  void Touch(const std::string& name) { std::ofstream(dir.File(name)) << "x"; }
  // Ticks until the launch queue is worked off (a launch runs on its own
  // thread).
  void PumpLaunches() {
    // Calls the file timer while work is pending and stops as soon as none is left; the
    // expectation fails if WaitUntil gives up first.
    EXPECT_TRUE(WaitUntil([&] {
      if (!files.TimerWorkPending()) return true;
      files.FileTimerTimer();
      return false;
    }));
  }
};

TEST_F(LoadFunction, MessagesForWrongExtensionsAndMissingFiles) {
  Touch("a.jpeg");
  // "a.txt" is refused by its extension alone. "a.jpeg?x" is looked up with "?x" still part of the
  // file name, so it is not found although a.jpeg exists.
  RunSource("a = Load(\"a.txt\", \"\"); b = Load(\"a.jpeg?x\", \"\"); c = Load(\"C:/b.bhn\", \"\");");
  EXPECT_NE(Lines().find("ファイル a.txt はLoad関数の対象外です。"), std::string::npos) << Lines();
  EXPECT_NE(Lines().find("Load関数で呼び出すファイル " + dir.File("a.jpeg?x") + " が見つかりません。"), std::string::npos)
      << Lines();
  EXPECT_NE(Lines().find("Load関数で呼び出すファイル C:/b.bhn が見つかりません。"), std::string::npos) << Lines();
  // Pumping proves that no launch was queued for the rejected or missing files.
  PumpLaunches();
  EXPECT_TRUE(shell.Calls.empty());
}

// The program launched is this program's own path. Its arguments are the resolved file in quotes,
// because of the space, followed by the script's argument text.
TEST_F(LoadFunction, LaunchesOurExecutableWithThePathAndTheArguments) {
  Touch("b c.bhn");
  RunSource("a = Load(\"/b c.bhn\", \"-x 1\");");
  EXPECT_EQ(Lines(), "");
  PumpLaunches();
  ASSERT_EQ(shell.Calls.size(), 1u);
  EXPECT_EQ(shell.Calls[0].first, ProgramFilePath());
  EXPECT_EQ(shell.Calls[0].second, "\"" + dir.File("b c.bhn") + "\" -x 1");
}

TEST_F(LoadFunction, ABoardHeldByAnInstanceIsInUse) {
  Touch("held.bhn");
  const int fd = ::open(dir.File("held.bhn").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // flock locks belong to the open file: a second open in this process
  // conflicts as another instance's would.
  RunSource("a = Load(\"held.bhn\", \"\");");
  ::close(fd);
  EXPECT_NE(Lines().find("ファイル " + dir.File("held.bhn") + " は他のｱﾌﾟﾘｹｰｼｮﾝが使用中です。"), std::string::npos)
      << Lines();
  PumpLaunches();
  EXPECT_TRUE(shell.Calls.empty());
}

}  // namespace
