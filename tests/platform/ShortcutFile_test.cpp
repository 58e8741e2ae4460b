/*
 * Tests both kinds of shortcut. ParseShellLink reads binary shell links that BuildLink assembles
 * in memory from a TLinkSpec, while CreateShortcutFile and ReadShortcutFile write and read desktop
 * entry text files; the folder lookups are also tested. The byte helpers write little-endian
 * fields. With them BuildLink lays out the header, an item list, link information whose offsets
 * are counted from its own start, counted strings and an optional environment block, so each test
 * can vary a single part. TFolder gives each test a throwaway directory, and TEnvironment swaps an
 * environment variable for the length of a scope.
 */
#include "platform/ShortcutFile.h"
#include "platform/Shell.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/PosixFile.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

class TFolder {
 public:
  TFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tarmola_linkXXXXXX";
    // mkdtemp fills in the XXXXXX and creates the folder. The destructor removes it with
    // everything inside.
    Path = mkdtemp(pattern.data());
  }
  ~TFolder() { std::filesystem::remove_all(Path); }
  std::string File(const std::string& name) const { return Path + "/" + name; }
  std::string Path;
};

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses make this a constructor call rather than a function declaration.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Binary mode writes the text byte for byte.
void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// ---------------------------------------------------------------- shell links

void U16(TBytes& b, std::uint32_t v) {
  // Low byte first.
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void U32(TBytes& b, std::uint32_t v) {
  // Low half first, so the whole value is little-endian.
  U16(b, v & 0xFFFF);
  U16(b, v >> 16);
}
void SetU32(TBytes& b, std::size_t at, std::uint32_t v) {
  // Overwrites four bytes already in place, which lets a test damage a link after it is built.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Each UTF-16 unit becomes two bytes. The zero terminator is optional because the string data is
// counted; only the environment target is written with one.
TBytes Wide(const std::u16string& text, bool zero) {
  TBytes b;
  for (char16_t c : text) U16(b, c);
  if (zero) U16(b, 0);
  return b;
}
void Append(TBytes& b, const TBytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A shell link built field by field: header, item list, link information,
// string data and extra blocks, as the shell stores them.
struct TLinkSpec {
  // Selects the wide or the ANSI string list, and whether the link information header has the two
  // wide offsets.
  bool unicode = true;
  TBytes localBase;     // stored bytes without the zero
  TBytes suffix;
  std::optional<TBytes> networkName;
  std::vector<std::u16string> strings;  // name, relative path, working dir, arguments, icon; empty = absent
  // ANSI counterparts of strings, in the same order, used when unicode is false. An empty entry is
  // left out.
  std::vector<std::string> ansiStrings;
  std::int32_t iconIndex = 0;
  std::uint32_t showCommand = 1;
  // When set, an environment block carrying this target is appended after the strings.
  std::optional<std::u16string> environmentTarget;
};

TBytes BuildLink(const TLinkSpec& spec) {
  TBytes b;
  U32(b, 0x4C);
  const std::uint8_t clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  b.insert(b.end(), clsid, clsid + 16);
  // 0x1 and 0x2 are always set and 0x80 only for wide links. Each present string i adds 0x4 << i.
  // For example, strings {"d", "", "w", "x", "i"} add 0x4, 0x10, 0x20 and 0x40.
  std::uint32_t flags = 0x1 | 0x2 | (spec.unicode ? 0x80 : 0);
  const int count = static_cast<int>(spec.unicode ? spec.strings.size() : spec.ansiStrings.size());
  for (int i = 0; i < count; ++i) {
    bool present = spec.unicode ? !spec.strings[i].empty() : !spec.ansiStrings[i].empty();
    if (present) flags |= 0x4u << i;
  }
  U32(b, flags);
  // Zero padding up to offset 56 puts the icon index there and the show command at 60. Zeros then
  // fill up to 0x4C.
  b.resize(56, 0);
  U32(b, static_cast<std::uint32_t>(spec.iconIndex));
  U32(b, spec.showCommand);
  b.resize(0x4C, 0);
  // An item list the reader steps over.
  U16(b, 6);
  Append(b, {4, 0, 0x1F, 0x50, 0, 0});
  // Link information: ANSI base path and suffix (and the wide ones).
  const std::size_t info = b.size();
  const std::uint32_t headerSize = spec.unicode ? 0x24 : 0x1C;
  TBytes body;
  std::uint32_t localAt = 0, networkAt = 0, suffixAt = 0, localWideAt = 0, suffixWideAt = 0;
  // Returns the offset from the start of the link information (header size plus bytes already
  // placed), then appends the bytes and the given number of zero bytes. In a wide link, '?' lands
  // at 0x24, the empty suffix at 0x26 and the wide base at 0x27.
  auto place = [&](const TBytes& bytes, int zeros) {
    std::uint32_t at = headerSize + static_cast<std::uint32_t>(body.size());
    Append(body, bytes);
    body.insert(body.end(), zeros, 0);
    return at;
  };
  if (spec.networkName) {
    TBytes net;
    // The record size is its 0x14-byte header plus the name and its zero. For "\\srv\pub", 9
    // bytes, that is 30.
    U32(net, 0x14 + static_cast<std::uint32_t>(spec.networkName->size()) + 1);
    U32(net, 0);
    U32(net, 0x14);
    U32(net, 0);
    U32(net, 0);
    Append(net, *spec.networkName);
    net.push_back(0);
    networkAt = place(net, 0);
    suffixAt = place(spec.suffix, 1);
  } else if (spec.unicode) {
    // The ANSI fields hold only a placeholder, so the expected path in a wide link can come only
    // from the wide fields.
    localAt = place({'?'}, 1);
    suffixAt = place({}, 1);
    localWideAt = place(spec.localBase, 2);
    suffixWideAt = place(spec.suffix, 2);
  } else {
    localAt = place(spec.localBase, 1);
    suffixAt = place(spec.suffix, 1);
  }
  U32(b, headerSize + static_cast<std::uint32_t>(body.size()));
  U32(b, headerSize);
  U32(b, spec.networkName ? 2 : 1);
  U32(b, 0);  // volume id (not read)
  U32(b, localAt);
  U32(b, networkAt);
  U32(b, suffixAt);
  if (spec.unicode) {
    U32(b, localWideAt);
    U32(b, suffixWideAt);
  }
  Append(b, body);
  EXPECT_EQ(b.size() - info, headerSize + body.size());
  // Each present string is a count of characters followed by the characters, with no terminator.
  // Absent strings take no bytes, matching the flag bits.
  for (int i = 0; i < count; ++i) {
    if (spec.unicode && !spec.strings[i].empty()) {
      U16(b, static_cast<std::uint32_t>(spec.strings[i].size()));
      Append(b, Wide(spec.strings[i], false));
    } else if (!spec.unicode && !spec.ansiStrings[i].empty()) {
      U16(b, static_cast<std::uint32_t>(spec.ansiStrings[i].size()));
      b.insert(b.end(), spec.ansiStrings[i].begin(), spec.ansiStrings[i].end());
    }
  }
  if (spec.environmentTarget) {
    TBytes block;
    U32(block, 0x314);
    U32(block, 0xA0000001);
    // Size 0x314, then signature, then 260 zero bytes ahead of the wide target, padded to the full
    // size.
    block.resize(8 + 260, 0);
    Append(block, Wide(*spec.environmentTarget, true));
    block.resize(0x314, 0);
    Append(b, block);
  }
  // A zero-sized block ends the extra data.
  U32(b, 0);  // terminal block
  return b;
}

TEST(ShellLink, FieldsOfUnicodeAndAnsiLinks) {
  TLinkSpec wide;
  wide.localBase = Wide(u"C:\\Users\\太郎\\Documents\\", false);
  wide.suffix = Wide(u"授業.jpg", false);
  wide.strings = {u"算数の板", u"..\\Documents\\授業.jpg", u"C:\\Work", u"/s \"x y\"", u"C:\\icons\\b.ico"};
  wide.iconIndex = 3;
  wide.showCommand = 7;
  TShortcutFile record;
  const TBytes bytes = BuildLink(wide);
  ASSERT_TRUE(ParseShellLink(bytes.data(), bytes.size(), record));
  // The path is the base joined to the suffix.
  EXPECT_EQ(record.Path, "C:\\Users\\太郎\\Documents\\授業.jpg");
  EXPECT_EQ(record.Description, "算数の板");
  EXPECT_EQ(record.WorkFolder, "C:\\Work");
  EXPECT_EQ(record.Arguments, "/s \"x y\"");
  EXPECT_EQ(record.IconFile, "C:\\icons\\b.ico");
  EXPECT_EQ(record.IconIndex, 3);
  EXPECT_EQ(record.ShowCommand, 7);

  // Shift-JIS: "C:\データ\" and "a.brd"; no icon location, so no icon index.
  TLinkSpec ansi;
  ansi.unicode = false;
  ansi.localBase = {'C', ':', '\\', 0x83, 0x66, 0x81, 0x5B, 0x83, 0x5E, '\\'};
  ansi.suffix = {'a', '.', 'b', 'r', 'd'};
  ansi.ansiStrings = {"note", "", "", "-x", ""};
  ansi.iconIndex = 9;
  // Each BuildLink call makes its own temporary. Both live until the end of the statement and hold
  // equal bytes, so data and size match.
  ASSERT_TRUE(ParseShellLink(BuildLink(ansi).data(), BuildLink(ansi).size(), record));
  EXPECT_EQ(record.Path, "C:\\データ\\a.brd");
  EXPECT_EQ(record.Description, "note");
  EXPECT_EQ(record.Arguments, "-x");
  EXPECT_EQ(record.IconFile, "");
  EXPECT_EQ(record.IconIndex, 0);

  // A share, and a link whose target is only in the environment block.
  TLinkSpec share;
  share.networkName = TBytes{'\\', '\\', 's', 'r', 'v', '\\', 'p', 'u', 'b'};
  share.suffix = {'b', '.', 'j', 'p', 'g'};
  ASSERT_TRUE(ParseShellLink(BuildLink(share).data(), BuildLink(share).size(), record));
  // The share name and the suffix are joined with a backslash between them.
  EXPECT_EQ(record.Path, "\\\\srv\\pub\\b.jpg");
  TLinkSpec env;
  env.environmentTarget = u"%USERPROFILE%\\b.jpg";
  ASSERT_TRUE(ParseShellLink(BuildLink(env).data(), BuildLink(env).size(), record));
  // This link has no base path or suffix, so the path comes from the environment block alone.
  EXPECT_EQ(record.Path, "%USERPROFILE%\\b.jpg");
}

TEST(ShellLink, CutOrDamagedLinksAreRefusedSafely) {
  TLinkSpec spec;
  spec.localBase = Wide(u"C:\\a\\", false);
  spec.suffix = Wide(u"b.jpg", false);
  spec.strings = {u"d", u"", u"w", u"x", u"i"};
  const TBytes whole = BuildLink(spec);
  TShortcutFile record;
  // Every prefix of a valid link is tried. Whenever one is refused, no partial path may be left in
  // the record.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    TBytes cut(whole.begin(), whole.begin() + size);
    if (!ParseShellLink(cut.data(), cut.size(), record)) {
      EXPECT_TRUE(record.Path.empty()) << size;
    }
  }
  TBytes damaged = whole;
  // The header is 0x4C bytes and the item list 2 + 6 = 8, so this is the size field of the link
  // information.
  SetU32(damaged, 0x4C + 8, 0xFFFFFFF0);  // link information larger than the file
  EXPECT_FALSE(ParseShellLink(damaged.data(), damaged.size(), record));
  EXPECT_TRUE(record.Path.empty());
  TBytes other = whole;
  // Byte 4 is the first byte of the class id.
  other[4] ^= 1;  // not the link class
  EXPECT_FALSE(ParseShellLink(other.data(), other.size(), record));
}

// ---------------------------------------------------------------- desktop entries

TEST(ShortcutFile, LauncherRoundTripsThroughADesktopEntry) {
  TFolder folder;
  TShortcutFile record;
  record.Path = ProgramFilePath();
  record.Arguments = "--settings \"/home/t/my board.tms\" 100%";
  record.Description = "算数の板";
  record.IconFile = "/usr/share/icons/b.png";
  record.WorkFolder = "/home/t/work dir";
  const std::string link = folder.File("board.desktop");
  ASSERT_TRUE(CreateShortcutFile(record, link, false));
  const std::string text = Text(link);
  // A program target is written as an Application entry.
  EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
  // The percent sign in the arguments is doubled in the entry.
  EXPECT_NE(text.find(" 100%%"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(link.c_str(), &st), 0);
  // The entry is made executable by its owner.
  EXPECT_TRUE(st.st_mode & S_IXUSR);

  TShortcutFile back;
  ASSERT_TRUE(ReadShortcutFile(back, link));
  EXPECT_EQ(back.Path, record.Path);
  EXPECT_EQ(back.Arguments, record.Arguments);
  EXPECT_EQ(back.Description, record.Description);
  EXPECT_EQ(back.IconFile, record.IconFile);
  EXPECT_EQ(back.WorkFolder, record.WorkFolder);
  // ShowCommand reads back as 1, since the entry holds no such field.
  EXPECT_EQ(back.ShowCommand, 1);
}

TEST(ShortcutFile, DocumentTargetIsALink) {
  TFolder folder;
  TShortcutFile record;
  // A space, '&' and '#' in the file name must come out percent-encoded as %20, %26 and %23.
  record.Path = folder.File("授業 1 & 2 #.jpg");
  Put(record.Path, "x");
  ASSERT_TRUE(CreateShortcutFile(record, folder.File("l.desktop"), false));
  const std::string text = Text(folder.File("l.desktop"));
  EXPECT_NE(text.find("Type=Link\n"), std::string::npos);
  // The name is taken from the entry's file name without ".desktop".
  EXPECT_NE(text.find("Name=l\n"), std::string::npos);
  EXPECT_NE(text.find("%20%26%202%20%23.jpg"), std::string::npos);
  TShortcutFile back;
  ASSERT_TRUE(ReadShortcutFile(back, folder.File("l.desktop")));
  EXPECT_EQ(back.Path, record.Path);
  EXPECT_EQ(back.Arguments, "");
}

TEST(ShortcutFile, UpdateKeepsWhatItDoesNotSet) {
  TFolder folder;
  const std::string link = folder.File("u.desktop");
  const std::string old =
      "[Desktop Entry]\nType=Application\nName=Old\nName[ja]=古い\nExec=/bin/old\nCategories=Education;\n"
      "\n[Desktop Action second]\nName=Second\nExec=/bin/second\n";
  TShortcutFile record;
  record.Path = ProgramFilePath();
  record.Description = "New";
  Put(link, old);
  // With update true, keys this record does not set (Name[ja], Categories) and other groups are
  // kept, while Name and Exec are replaced.
  ASSERT_TRUE(CreateShortcutFile(record, link, true));
  std::string text = Text(link);
  EXPECT_NE(text.find("Name[ja]=古い\n"), std::string::npos);
  EXPECT_NE(text.find("Categories=Education;\n"), std::string::npos);
  EXPECT_NE(text.find("[Desktop Action second]\nName=Second\nExec=/bin/second\n"), std::string::npos);
  EXPECT_EQ(text.find("/bin/old"), std::string::npos);
  EXPECT_EQ(text.find("Name=Old"), std::string::npos);
  EXPECT_NE(text.find("Name=New\n"), std::string::npos);

  Put(link, old);
  // With update false, the entry is written fresh, so nothing of the old file survives.
  ASSERT_TRUE(CreateShortcutFile(record, link, false));
  text = Text(link);
  EXPECT_EQ(text.find("Categories"), std::string::npos);
  EXPECT_EQ(text.find("second"), std::string::npos);
}

TEST(ShortcutFile, ReadingWhatIsNoShortcutGivesEmptyFields) {
  TFolder folder;
  TShortcutFile record;
  record.Path = "stale";
  // A missing file is not an error, but the stale path is cleared.
  EXPECT_TRUE(ReadShortcutFile(record, folder.File("missing.lnk")));
  EXPECT_TRUE(record.Path.empty());
  Put(folder.File("text.lnk"), "just text\n");
  record.Path = "stale";
  // Text that is neither kind of shortcut also reads as success with an empty path.
  EXPECT_TRUE(ReadShortcutFile(record, folder.File("text.lnk")));
  EXPECT_TRUE(record.Path.empty());
  // A shell link on disk is read as one.
  TLinkSpec spec;
  spec.localBase = Wide(u"C:\\b\\", false);
  spec.suffix = Wide(u"c.jpg", false);
  const TBytes link = BuildLink(spec);
  std::ofstream(folder.File("b.lnk"), std::ios::binary).write(reinterpret_cast<const char*>(link.data()), link.size());
  EXPECT_TRUE(ReadShortcutFile(record, folder.File("b.lnk")));
  EXPECT_EQ(record.Path, "C:\\b\\c.jpg");
}

class TEnvironment {
 public:
  TEnvironment(const char* name, const std::string& value) : Name(name) {
    // The previous value is kept, if there was one, so the destructor can restore it or unset the
    // variable.
    if (const char* old = std::getenv(name)) Old = old;
    setenv(name, value.c_str(), 1);
  }
  ~TEnvironment() {
    if (Old)
      setenv(Name, Old->c_str(), 1);
    else
      unsetenv(Name);
  }

 private:
  // The pointer is stored, not the text, so it must outlive the object; the tests pass literals.
  const char* Name;
  std::optional<std::string> Old;
};

TEST(ShortcutFile, FoldersComeFromTheUserDirectories) {
  TFolder folder;
  TEnvironment home("HOME", folder.Path);
  TEnvironment config("XDG_CONFIG_HOME", folder.File("config"));
  TShortcutFile record;
  // Without a user-dirs.dirs file, the desktop is "Desktop" under HOME, and the answer is also
  // stored in the record.
  EXPECT_EQ(GetDesktopFolderPath(record), folder.Path + "/Desktop");
  EXPECT_EQ(record.DesktopFolder, folder.Path + "/Desktop");
  std::filesystem::create_directories(folder.File("config"));
  Put(folder.File("config/user-dirs.dirs"),
      "# comment\nXDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\nXDG_DOCUMENTS_DIR=\"/data/docs/\"\n");
  // $HOME is expanded.
  EXPECT_EQ(GetDesktopFolderPath(record), folder.Path + "/デスクトップ");
  // The trailing slash is dropped.
  EXPECT_EQ(GetDocumentsFolderPath(record), "/data/docs");
  EXPECT_EQ(record.DocumentsFolder, "/data/docs");
}

}  // namespace

// The star and question-mark arguments name new boards and the board list:
// each is quoted so that no launcher expands it, and reads back as itself.
TEST(ShortcutFile, EachArgumentIsQuotedWhereALauncherWouldExpandIt) {
  TFolder folder;
  struct TCase {
    const char* arguments;
    std::vector<std::string> words;
  };
  const TCase cases[] = {
      {"*", {"*"}},
      {"**", {"**"}},
      {"?", {"?"}},
      {"\"/home/t/s.tms\" ***", {"/home/t/s.tms", "***"}},
      {"\"/home/t/my s.tms\" *", {"/home/t/my s.tms", "*"}},
  };
  for (const TCase& c : cases) {
    TShortcutFile record;
    record.Path = ProgramFilePath();
    record.Arguments = c.arguments;
    const std::string link = folder.File("row.desktop");
    ASSERT_TRUE(CreateShortcutFile(record, link, false));
    const std::string text = Text(link);
    // No bare '*' or '?' may end the command line in the entry.
    EXPECT_EQ(text.find(" *\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(" ?\n"), std::string::npos) << text;
    TShortcutFile back;
    ASSERT_TRUE(ReadShortcutFile(back, link));
    EXPECT_EQ(back.Path, record.Path);
    // SplitArguments must give back the same words, with a quoted path that contains a space kept
    // as one word.
    EXPECT_EQ(SplitArguments(back.Arguments), c.words) << c.arguments;
  }
}
