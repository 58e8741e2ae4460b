/*
 * Tests four small services: the machine password code, process ids of handles, rich-edit tab
 * stops and the shared one-bit bitmap. The bitmap must be created before it is fetched and freed
 * at the end.
 */
#include "core/SmallServices.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>

#include "platform/MonoBitmap.h"

namespace {

TEST(MachinePasswordCode, DeterministicPerComputerAndText) {
  const std::string code = MakeMachinePasswordCode("secret", "classroom-pc");
  EXPECT_EQ(code, MakeMachinePasswordCode("secret", "classroom-pc"));
  EXPECT_NE(code, MakeMachinePasswordCode("secret", "classroom-pd"));
  EXPECT_NE(code, MakeMachinePasswordCode("secreT", "classroom-pc"));
  // An empty text gives the same code as "*".
  EXPECT_EQ(MakeMachinePasswordCode("", "pc"), MakeMachinePasswordCode("*", "pc"));
  // The overload without a computer name is deterministic too.
  EXPECT_EQ(MakeMachinePasswordCode(""), MakeMachinePasswordCode("*"));
  EXPECT_EQ(MakeMachinePasswordCode("abc"), MakeMachinePasswordCode("abc"));
  // Only digits and upper-case A-F appear.
  for (char ch : code) EXPECT_TRUE(std::isdigit(ch) || (ch >= 'A' && ch <= 'F')) << code;
  // One group per position: at least one digit for each of 6 + 12 + 4.
  EXPECT_GE(code.size(), 22u);
  EXPECT_LE(code.size(), 22u * 4);
  // An empty computer name still gives a code.
  EXPECT_NE(MakeMachinePasswordCode("x", ""), "") << "works without a computer name";
}

TEST(ProcessIdOfHandle, LivingChildDeadChildAndNone) {
  // Zero and negative handles give 0.
  EXPECT_EQ(GetProcessIdOfHandle(0), 0);
  EXPECT_EQ(GetProcessIdOfHandle(-5), 0);
  EXPECT_EQ(GetProcessIdOfHandle(::getpid()), ::getpid());
  // The child exits at once; the parent waits for it to be reaped.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(GetProcessIdOfHandle(child), 0) << "reaped: no such process";
}

TEST(RichEditTabStops, OneStopEveryTwoLetters) {
  // 40 letters of 8 px at 96 dpi: 240 points, a stop every 12 points.
  const auto stops = SetRichEditTabStops(320, 96);
  EXPECT_EQ(stops[0], 12);
  EXPECT_EQ(stops[1], 24);
  EXPECT_EQ(stops[39], 480);
  // 333 px at 120 dpi = 199.8 pt; stop k = floor(k * 9.99).
  const auto odd = SetRichEditTabStops(333, 120);
  EXPECT_EQ(odd[0], 9);
  EXPECT_EQ(odd[9], 99);
  EXPECT_EQ(odd[39], 399);
  // A dpi of 0 gives the same stops as 96.
  EXPECT_EQ(SetRichEditTabStops(320, 0), stops) << "no dpi: the standard 96";
}

TEST(MonoBitmap, SharedBitmapResizesAndKeepsBitsInRows) {
  CreateSharedMonoBitmap();
  TMonoBitmap& bitmap = GetSharedMonoBitmap(33, 2);
  EXPECT_EQ(bitmap.Width(), 33);
  // 33 bits need five bytes, yet a row spans 8.
  EXPECT_EQ(bitmap.Stride(), 8);
  bitmap.SetPixel(0, 0, true);
  bitmap.SetPixel(32, 1, true);
  bitmap.SetPixel(33, 1, true);  // outside: ignored
  bitmap.SetPixel(-1, 0, true);
  // Bits go most significant first: x = 0 is 0x80 of byte 0, x = 32 is 0x80 of byte 32 / 8 = 4.
  EXPECT_EQ(bitmap.ScanLine(0)[0], 0x80);
  EXPECT_EQ(bitmap.ScanLine(1)[4], 0x80);
  EXPECT_TRUE(bitmap.Pixel(32, 1));
  EXPECT_FALSE(bitmap.Pixel(33, 1));
  bitmap.SetPixel(0, 0, false);
  EXPECT_FALSE(bitmap.Pixel(0, 0));
  // A new size gives back the same object.
  EXPECT_EQ(&GetSharedMonoBitmap(8, 8), &bitmap);
  // A negative width becomes 0 and a height over the limit becomes kMaxSide.
  EXPECT_EQ(GetSharedMonoBitmap(-4, 100000).Width(), 0);
  EXPECT_EQ(GetSharedMonoBitmap(-4, 100000).Height(), TMonoBitmap::kMaxSide);
  FreeSharedMonoBitmap();
}

}  // namespace
