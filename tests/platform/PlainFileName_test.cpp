#include "platform/PlainFileName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// Whatever a board or a peer calls itself, the name stays one file inside
// the folder it is put in.
TEST(PlainFileName, HostileNamesBecomeOneFileName) {
  struct TCase {
    const char* What;
    std::string Name, Plain;
  };
  const std::string kanji40 = [] {
    std::string s;
    for (int i = 0; i < 41; ++i) s += "板";  // 3 bytes each: 123 bytes
    return s;
  }();
  const TCase cases[] = {
      {"ordinary", "算数 3年", "算数 3年"},
      {"up a folder", "../../escape", "_.._escape"},
      {"only up", "..", ""},
      {"only dots", ".....", ""},
      {"here", ".", ""},
      {"root", "/", "_"},
      {"absolute", "/etc/passwd", "_etc_passwd"},
      {"inner folder", "a/b", "a_b"},
      {"Windows folders", "..\\..\\a\\b", "_.._a_b"},
      {"Windows drive", "C:\\x", "C__x"},
      {"characters Windows refuses", "a<b>c\"d|e?f*g", "a_b_c_d_e_f_g"},
      {"hidden file", ".bashrc", "bashrc"},
      {"control characters", "a\tb\r\nc\x1b\x7f", "abc"},
      {"NUL", "a\0/../b"s, "a_.._b"},
      {"only NUL", "\0\0"s, ""},
      {"blanks and dots around", "  . ./x  ", "_x"},
      {"empty", "", ""},
      {"full width slash stays", "ａ／ｂ", "ａ／ｂ"},
      {"long ASCII", std::string(300, 'x'), std::string(kPlainFileNameBytes, 'x')},
      // Cut before the character that would pass the limit, never inside it.
      {"long Japanese", kanji40, kanji40.substr(0, 120)},
      {"long Japanese one byte off", "a" + kanji40, "a" + kanji40.substr(0, 117)},
  };
  for (const TCase& c : cases) {
    const std::string plain = PlainFileName(c.Name);
    EXPECT_EQ(plain, c.Plain) << c.What;
    EXPECT_LE(plain.size(), kPlainFileNameBytes) << c.What;
    EXPECT_EQ(plain.find('/'), std::string::npos) << c.What;
    EXPECT_EQ(plain.find('\0'), std::string::npos) << c.What;
    EXPECT_NE(plain, "..") << c.What;
  }
}

}  // namespace
