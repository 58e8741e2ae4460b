// The converter's helper process: one helper serves request after request,
// bytes it cannot convert leave it serving, and a helper killed from outside
// is replaced without the picture being lost.

#include "platform/MetafileConverter.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/UemfMetafiles.h"
#include "support/WaitUntil.h"

namespace {

const std::vector<TMetaRect> kScene = {{0, 0, 50, 50, 0x00FFFF}, {50, 0, 100, 50, 0xFF0000}};

bool IsSvg(const std::optional<std::string>& text) { return text && text->find("<svg") != std::string::npos; }

// Whether the process has ended (and waits, a zombie, for its parent).
bool HasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || line.compare(close + 2, 1, "Z") == 0;
}

TEST(MetafileConverter, OneHelperServesEveryRequestAndOutlivesBadBytes) {
  TMetafileConverter converter;
  const pid_t helper = converter.HelperId();
  ASSERT_GT(helper, 0);
  const std::vector<std::uint8_t> text = {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  EXPECT_TRUE(IsSvg(converter.ToSvg(UemfEnhanced(100, 50, kScene), TMetafileKind::Enhanced)));
  EXPECT_EQ(converter.ToSvg(text, TMetafileKind::Enhanced), std::nullopt);
  EXPECT_EQ(converter.ToSvg(text, TMetafileKind::Windows), std::nullopt);
  EXPECT_EQ(converter.ToSvg(UemfEnhanced(100, 50, kScene), TMetafileKind::None), std::nullopt);
  EXPECT_TRUE(IsSvg(converter.ToSvg(UemfWindows(true, 100, 50, kScene), TMetafileKind::Windows)));
  EXPECT_TRUE(IsSvg(converter.ToSvg(UemfWindows(false, 100, 50, kScene), TMetafileKind::Windows)));
  EXPECT_EQ(converter.HelperId(), helper);
}

TEST(MetafileConverter, AHelperKilledFromOutsideIsReplaced) {
  TMetafileConverter converter;
  const pid_t helper = converter.HelperId();
  ASSERT_GT(helper, 0);
  ASSERT_EQ(kill(helper, SIGKILL), 0);
  ASSERT_TRUE(WaitUntil([&] { return HasEnded(helper); }));
  EXPECT_TRUE(IsSvg(converter.ToSvg(UemfEnhanced(100, 50, kScene), TMetafileKind::Enhanced)));
  EXPECT_GT(converter.HelperId(), 0);
  EXPECT_NE(converter.HelperId(), helper);
}

}  // namespace
