/*
 * Tests that MakeUriList and ReadUriList carry local paths through a text/uri-list and back. It
 * also checks that the reader keeps only well-formed local file URIs, dropping each bad line on
 * its own.
 */
#include "platform/UriList.h"

#include <gtest/gtest.h>

namespace {

TEST(UriList, PathsSurviveTheRoundTrip) {
  // These paths hold characters that have meaning in a URI, a percent sign and a line break, all
  // of which must be escaped to survive.
  const std::vector<std::string> paths{"/home/先生/板書 1.jpeg", "/tmp/100%#?;,&=+$[]@!'()*", "/a\r\nb",
                                       "/plain/name.tmr"};
  const std::string list = MakeUriList(paths);
  // The first line shows each non-ASCII byte and the space percent-escaped.
  EXPECT_EQ(list.substr(0, list.find("\r\n")), "file:///home/%E5%85%88%E7%94%9F/%E6%9D%BF%E6%9B%B8%201.jpeg");
  EXPECT_EQ(ReadUriList(list), paths);
}

struct TReadCase {
  const char* name;
  const char* bytes;
  std::vector<std::string> paths;
};

TEST(UriList, ReaderTakesLocalFileUrisOnly) {
  // Each case gives the raw bytes fed to ReadUriList and the paths it must return, in order.
  const TReadCase cases[] = {
      {"empty", "", {}},
      {"comment and blank lines", "# from a file manager\r\n\r\nfile:///a\r\n", {"/a"}},
      {"LF line ends and no final line end", "file:///a\nfile:///b", {"/a", "/b"}},
      {"localhost in any case", "file://localhost/a\r\nfile://LocalHost/b\r\n", {"/a", "/b"}},
      {"scheme in capitals, one slash", "FILE:/a/b\r\n", {"/a/b"}},
      {"another host", "file://server/share/a\r\nfile://localhostx/b\r\n", {}},
      {"other schemes", "https://example.org/a\r\nsmb://server/a\r\nfile\r\n", {}},
      {"host without path", "file://localhost\r\n", {}},
      {"relative", "file:a/b\r\n", {}},
      {"percent escapes of either case", "file:///%e5%85%88%E7%94%9F\r\n", {"/先生"}},
      {"cut escape", "file:///a%4\r\nfile:///b%\r\n", {}},
      {"bad escape digit", "file:///a%4g\r\n", {}},
      {"escaped NUL", "file:///a%00b\r\n", {}},
      {"raw control characters", "file:///a\tb\r\nfile:///c\x7f\r\nfile:///d\x01\r\n", {}},
      {"escaped control characters", "file:///a%09b%0A\r\n", {"/a\tb\n"}},
      {"good line after bad ones", "file:///a%zz\r\nfile:///ok\r\n", {"/ok"}},
  };
  // A bad line yields nothing for itself but does not stop the lines after it; escaped control
  // characters are kept, while raw ones reject the whole line.
  for (const TReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadUriList(c.bytes), c.paths);
  }
}

}  // namespace
