// Launcher parts: targets, script lines, labels, pictures and the shortcut mark.

#include "parts/ExeLauncher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/CursorDM.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/OnePartBoard.h"
#include "parts/PartStreams.h"
#include "parts/TextObjData.h"
#include "platform/ShortcutFile.h"
#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

// Binary mode keeps the text's line ends exactly as given, so the LF-only shortcut files below
// reach the parser unchanged.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// An empty string for a label without text data lets the comparisons fail instead of dereferencing
// null.
std::string LabelText(TObj* label) {
  auto* text = label->GetTypeData<TTextObjData>();
  return text ? text->PlainText : std::string();
}

// Line breaks of a text whichever line end it keeps.
int LineBreaks(const std::string& text) {
  const auto count = [&](char c) { return static_cast<int>(std::count(text.begin(), text.end(), c)); };
  // A CRLF text counts each break once, since both counts match: "a\r\nb" gives 1 and 1, so 1.
  return std::max(count('\n'), count('\r'));
}

// The board base supplies part, data, file and root; MakePart in SetUp builds the one executable
// part every test here works on.
class Launcher : public ::testing::Test, protected TOnePartBoard<TExeObjData> {
 protected:
  void SetUp() override {
    // The part is named "exe", so the tests find its picture in the stream "r/exe!0".
    MakePart("exe", kKindExe);
  }

  // The script line that starts with the head, without its line end.
  std::string ScriptLine(const std::string& head) const {
    // Searching for CRLF plus the head matches only at a line start. For "x\r\n_A = 1;\r\n" and
    // head "_A", at is 1 and end is 10, so the result is substr(3, 7), "_A = 1;".
    const std::size_t at = part->Source.find("\r\n" + head);
    // An empty string when no line starts with the head.
    if (at == std::string::npos) return {};
    // On a last line with no CRLF, end is npos and substr takes the rest of the source.
    const std::size_t end = part->Source.find("\r\n", at + 2);
    return part->Source.substr(at + 2, end - at - 2);
  }
  // Null when the part has no child named "Label", as for star paths and clipboard targets.
  TObj* Label() const { return part->FindChild("Label"); }

  // Records clipboard contents, icon requests and shown boxes, and serves a file icon when one is
  // set.
  TRecordingDesktop desktop;
  TTempDir dir;
};

TEST_F(Launcher, ScriptNamesTheTargetAndThePartPlaysToOpen) {
  const std::string path = dir.File("notes.txt");
  WriteText(path, "hello");
  // An empty third argument lets the label come from the path's file name; the tests further down
  // pass label text there instead.
  CreateExePartForFile(*data, path, "");
  const std::string golden =
      "//\r\n"
      "// 実行部品は、ページ番号が０以外の場合に\r\n"
      "// _CommandLine$変数のﾌｧｲﾙを開きます。\r\n"
      "// 最初に現在のﾌｫﾙﾀﾞ内のﾌｧｲﾙやﾌｫﾙﾀﾞを検索します。\r\n"
      "//\r\n"
      "_CommandLine$ = \"" + path + "\";\r\n"
      "@T = \"" + path + "\"; // ﾃｷｽﾄCopy用\r\n"
      "_CommandArg$ = \"\";\r\n"
      "@R=(@P<1)?255:128;\r\n";
  EXPECT_EQ(part->Source, golden);
  // The memo quotes only the file name, not the whole path.
  EXPECT_EQ(part->Memo, "ｸﾘｯｸで\"notes.txt\"を開きます。");
  EXPECT_EQ(part->Width, 64);
  EXPECT_EQ(part->Height, 64);
  ASSERT_EQ(part->PageCount(), 2);
  EXPECT_EQ(part->GetPageName(1), "OPEN");
  EXPECT_EQ(part->MouseModes, 3);
  EXPECT_EQ(part->AnimCount, 1);
  EXPECT_EQ(part->GetPageTime(0), -1);
  EXPECT_EQ(part->GetPageTime(1), 200);
  ASSERT_NE(Label(), nullptr);
  EXPECT_EQ(Label()->Memo, part->Memo);
  EXPECT_EQ(Label()->MouseFlags, 0);
  // The label's Y is minus half its own height minus 32, half the 64-pixel part; a label 20 high
  // would sit at -42.
  EXPECT_EQ(Label()->Y, -(Label()->Height / 2) - 32);
}

TEST_F(Launcher, TargetsEscapedForTheScript) {
  // The leading star is dropped, and each quote and backslash is escaped with a backslash.
  CreateExePartForFile(*data, "*say \"hi\"\\now", "");
  EXPECT_EQ(ScriptLine("_CommandLine$"), "_CommandLine$ = \"say \\\"hi\\\"\\\\now\";");
}

struct TUrlCase {
  const char* text;
  const char* target;
};

TEST_F(Launcher, InternetShortcutTargets) {
  // The cases cover an upper-case URL key, a lower-case url key, and a URL= line chosen over an
  // earlier url= line. They also cover any key's value, trimmed, when there is no URL key, and an
  // empty target for text with no "=" or no text at all.
  const TUrlCase cases[] = {
      {"[InternetShortcut]\r\nURL=http://a.example/x\r\n", "http://a.example/x"},
      {"[InternetShortcut]\r\nurl=http://lower.example/\r\n", "http://lower.example/"},
      {"[x]\r\nurl=http://second/\r\nURL=http://first/\r\n", "http://first/"},
      {"key= spaced value \r\nmore", "spaced value"},
      {"no equals sign here", ""},
      {"", ""},
  };
  // Streaming the case's text labels which case failed.
  for (const TUrlCase& c : cases) EXPECT_EQ(ReadInternetShortcutTarget(c.text), c.target) << c.text;
}

TEST_F(Launcher, UrlFileWithoutTargetOpensNothing) {
  // The upper-case extension is still read as an internet shortcut.
  const std::string path = dir.File("empty.URL");
  WriteText(path, "nothing to see");
  CreateExePartForFile(*data, path, "");
  EXPECT_EQ(ScriptLine("_CommandLine$"), "_CommandLine$ = \"\";");
  // With no target, the command line is empty and the memo says a click opens nothing.
  EXPECT_EQ(part->Memo, "対象が不明のためｸﾘｯｸしても開きません。");
}

TEST_F(Launcher, UrlFileWithLowerCaseKey) {
  const std::string path = dir.File("site.url");
  WriteText(path, "[InternetShortcut]\nurl=https://lower.example/page\n");
  CreateExePartForFile(*data, path, "");
  EXPECT_EQ(ScriptLine("_CommandLine$"), "_CommandLine$ = \"https://lower.example/page\";");
  // The memo names the URL's last segment.
  EXPECT_EQ(part->Memo, "ｸﾘｯｸで\"page\"を開きます。");
}

TEST_F(Launcher, DesktopEntryGivesProgramAndArguments) {
  const std::string path = dir.File("tool.desktop");
  WriteText(path, "[Desktop Entry]\nType=Application\nName=Tool\nExec=/usr/bin/tool --size \"a b\"\n");
  CreateExePartForFile(*data, path, "");
  EXPECT_EQ(ScriptLine("_CommandLine$"), "_CommandLine$ = \"/usr/bin/tool\";");
  // The program is the Exec value's first word; the rest becomes the argument, with its quotes
  // escaped for the script.
  EXPECT_EQ(ScriptLine("_CommandArg$"), "_CommandArg$ = \"--size \\\"a b\\\"\";");
}

TEST_F(Launcher, QuotedShortcutTargetLosesItsQuotes) {
  const std::string path = dir.File("quoted.desktop");
  // This Exec value carries two levels of escaping around a program path that holds a space. The
  // test expects every quote gone, the space kept and the argument unquoted.
  WriteText(path, "[Desktop Entry]\nType=Application\nExec=\"\\\\\"/opt/a b/c\\\\\"\" \"x\"\n");
  CreateExePartForFile(*data, path, "");
  EXPECT_EQ(ScriptLine("_CommandLine$"), "_CommandLine$ = \"/opt/a b/c\";");
  EXPECT_EQ(ScriptLine("_CommandArg$"), "_CommandArg$ = \"x\";");
}

TEST_F(Launcher, StarPathGivesShareIconAndNoLabel) {
  TCursorDM cursors;
  CreateExePartForFile(*data, "*https://example.org/", "");
  EXPECT_EQ(ScriptLine("_CommandLine$"), "_CommandLine$ = \"https://example.org/\";");
  // A star path gets no label and asks the desktop for no icon.
  EXPECT_EQ(Label(), nullptr);
  EXPECT_TRUE(desktop.iconRequests.empty());
  const std::vector<std::uint8_t> stored = StreamBytes(*file, "r/exe!0");
  // Raw pixels, four bytes each, for the 64 x 64 part.
  ASSERT_EQ(stored.size(), 64u * 64u * 4u);
  TImg expected(TRect{0, 0, 64, 64});
  // Transparent white behind the share icon, as the launcher draws it.
  expected.Fill(0x00FFFFFF);
  cursors.CopyShareIcon2x(30, expected);
  EXPECT_EQ(stored, RawBytes(expected));
}

TEST_F(Launcher, EmptyPathTakesTheClipboardText) {
  // The empty path falls back to the clipboard's plain text.
  desktop.clipboard["text/plain"] = "https://from.clipboard/";
  CreateExePartForFile(*data, "", "");
  EXPECT_EQ(ScriptLine("_CommandLine$"), "_CommandLine$ = \"https://from.clipboard/\";");
  EXPECT_EQ(Label(), nullptr);
}

TEST_F(Launcher, LabelsFromEitherSeparator) {
  struct TCase {
    const char* path;
    const char* label;
  };
  for (const TCase& c : {TCase{"a/b/c.txt", "c.txt"}, TCase{"C:\\d\\e.txt", "e.txt"}}) {
    // The extra part is deleted at the end of each round, so the next case builds on a fresh one.
    TObj* other = new TObj(root.get(), "exe2", kKindExe, 0);
    CreateExePartForFile(*other->GetTypeData<TExeObjData>(), c.path, "");
    TObj* label = other->FindChild("Label");
    ASSERT_NE(label, nullptr) << c.path;
    EXPECT_EQ(LabelText(label), c.label) << c.path;
    other->DeleteFromPage(-1, nullptr);
  }
}

TEST(LauncherLabel, BreaksIntoEqualParts) {
  EXPECT_EQ(BreakLabelText("abcdef", 1), "abcdef");
  // Six characters in two lines: the break goes before the third (6 / 2 = 3,
  // counted from 1).
  EXPECT_EQ(BreakLabelText("abcdef", 2), "ab\r\ncdef");
  // With nine characters in three lines, the breaks go before the third and sixth characters, and
  // the last line takes the rest.
  EXPECT_EQ(BreakLabelText("abcdefghi", 3), "ab\r\ncde\r\nfghi");
  // Characters, not bytes.
  EXPECT_EQ(BreakLabelText("あいうえ", 2), "あ\r\nいうえ");
}

TEST_F(Launcher, TooWideLabelIsBrokenIntoLines) {
  const std::string name(120, 'W');
  // The label text is passed in here, so even a star path gets a label.
  CreateExePartForFile(*data, "*x", name + ".txt");
  TObj* label = Label();
  ASSERT_NE(label, nullptr);
  // Breaking keeps the 124-character label narrower than 320.
  EXPECT_LT(label->Width, 320);
  EXPECT_GE(LineBreaks(LabelText(label)), 1);
}

TEST_F(Launcher, EndlessLabelStopsAfterTenLines) {
  const std::string name(2000, 'W');
  // Breaking gives up after ten lines, so the label can stay 320 wide or more.
  CreateExePartForFile(*data, "*x", name);
  TObj* label = Label();
  ASSERT_NE(label, nullptr);
  EXPECT_GE(label->Width, 320);
  EXPECT_EQ(LineBreaks(LabelText(label)), 9);
}

TEST(LauncherIcon, TransparentPixelsKeyedAndDoubled) {
  TImg icon(32, 32);
  // Every other pixel starts fully transparent.
  icon.Fill(0);
  icon.Pixels[0] = 0x80123456;                  // half transparent: opaque
  icon.Pixels[1] = 0x00FFFFFF;                  // transparent
  icon.Pixels[31 * 32 + 31] = 0xFFABCDEF;
  TImg picture(64, 64);
  // Each icon pixel becomes a 2 x 2 block: icon pixel 0 fills picture pixels 0, 1, 64 and 65.
  DoubleLauncherIcon(icon, picture);
  // Partial alpha is raised to fully opaque.
  EXPECT_EQ(picture.Pixels[0], 0xFF123456u);
  EXPECT_EQ(picture.Pixels[1], 0xFF123456u);
  EXPECT_EQ(picture.Pixels[64], 0xFF123456u);
  EXPECT_EQ(picture.Pixels[65], 0xFF123456u);
  // The transparent icon pixel comes out with alpha 0x03, not zero.
  EXPECT_EQ(picture.Pixels[2], 0x03FFFFFFu);
  // The icon's last pixel fills the picture's bottom-right block.
  EXPECT_EQ(picture.Pixels[63 * 64 + 63], 0xFFABCDEFu);
  EXPECT_EQ(picture.Pixels[62 * 64 + 62], 0xFFABCDEFu);
}

TEST_F(Launcher, ExistingFileShowsItsDesktopIcon) {
  const std::string path = dir.File("pic.png");
  WriteText(path, "x");
  desktop.fileIcon = std::make_unique<TImg>(32, 32);
  desktop.fileIcon->Fill(0xFF00FF00);
  CreateExePartForFile(*data, path, "");
  // The desktop is asked for the file's icon once, with the exact path.
  EXPECT_EQ(desktop.iconRequests, std::vector<std::string>{path});
  const std::vector<std::uint8_t> stored = StreamBytes(*file, "r/exe!0");
  // The 32 x 32 green icon, doubled, fills the whole picture.
  EXPECT_EQ(stored, RawBytes(Solid(64, 64, 0xFF00FF00)));
}

TEST_F(Launcher, FileWithoutIconLeavesThePicture) {
  const std::string path = dir.File("plain.bin");
  WriteText(path, "x");
  // The size is set before the four-byte picture is stored, so it loads as one colour.
  part->SetSize(64, 64, nullptr);
  // Without a desktop icon, the launcher must leave this stored picture untouched.
  PutBytes(*file, "r/exe!0", {1, 2, 3, 4});
  CreateExePartForFile(*data, path, "");
  EXPECT_EQ(StreamBytes(*file, "r/exe!0"), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(Launcher, MissingFileShowsTheShareIcon) {
  TCursorDM cursors;
  CreateExePartForFile(*data, dir.File("gone.txt"), "");
  EXPECT_TRUE(desktop.iconRequests.empty());
  // A file that does not exist gets the share icon without asking the desktop.
  EXPECT_EQ(StreamBytes(*file, "r/exe!0").size(), 64u * 64u * 4u);
}

// The shortcut mark over a white board: the frame, the arrow's rows and
// the picture inside.
TEST_F(Launcher, ShortcutMarkPattern) {
  part->SetSize(64, 64, nullptr);
  TImg picture(64, 64);
  picture.Fill(0);  // transparent: the board's colour shows
  data->AddShortcutMark(&picture);
  const std::vector<std::uint8_t> bytes = StreamBytes(*file, "r/exe!0");
  ASSERT_EQ(bytes.size(), 64u * 64u * 4u);
  const auto pixel = [&](int x, int y) {
    // Four bytes per pixel, the first byte lowest, so bytes 0x99 0x66 0x33 0xFF read as
    // 0xFF336699.
    const std::size_t at = (static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4;
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
  };
  const char* const rows[] = {
      "++++++++++*", "+         *", "+   ****  *", "+    ***  *", "+   ****  *", "+  *** *  *",
      "+  **     *", "+  *      *", "+   *     *", "+         *", "***********",
  };
  std::string drawn;
  for (int r = 0; r < 11; ++r) {
    for (int c = 0; c < 11; ++c) {
      // Each pattern cell is a 2 x 2 block; the 11 x 11 cells cover x 0 to 21 and y 42 to 63.
      const std::uint32_t p = pixel(2 * c + 1, 42 + 2 * r + 1);  // the block's lower-right pixel
      // Black, grey and white are the only colours the pattern allows; anything else shows as '?'.
      drawn += p == 0xFF000000u ? '*' : p == 0xFF808080u ? '+' : p == 0xFFFFFFFFu ? ' ' : '?';
    }
    drawn += '\n';
  }
  std::string expected;
  for (const char* row : rows) expected += std::string(row) + '\n';
  // The frame covers the square's outer column and row.
  EXPECT_EQ(drawn, expected);
  // The top row, at x 30, and the right column, at y 30, both lie outside the mark's square.
  EXPECT_EQ(pixel(30, 0), 0xFF000000u);
  EXPECT_EQ(pixel(63, 30), 0xFF000000u);
  EXPECT_EQ(pixel(30, 30), 0xFFFFFFFFu);  // the board's colour through the transparent picture
}

TEST_F(Launcher, ShortcutMarkTakesTheShownBoardsColour) {
  TRecordingBoardHost host;
  // Only the shown board's colour is used behind the mark.
  host.Shown = root.get();
  // The colour goes into the board file's header as 0x00336699.
  ContainerFormat::PutU32(file->Header.data() + ContainerFormat::kColorField, 0x00336699);
  part->SetSize(64, 64, nullptr);
  TImg picture(64, 64);
  picture.Fill(0);
  data->AddShortcutMark(&picture);
  const std::vector<std::uint8_t> bytes = StreamBytes(*file, "r/exe!0");
  ASSERT_EQ(bytes.size(), 64u * 64u * 4u);
  const std::size_t at = (30 * 64 + 30) * 4;
  // The centre pixel holds the header colour's bytes low first, with its alpha made opaque.
  EXPECT_EQ(bytes[at], 0x99);
  EXPECT_EQ(bytes[at + 1], 0x66);
  EXPECT_EQ(bytes[at + 2], 0x33);
  EXPECT_EQ(bytes[at + 3], 0xFF);
}

}  // namespace
