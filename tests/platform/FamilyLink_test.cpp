#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FamilyLink.h"

namespace {

TEST(FamilyRequest, LongTextsTravelWhole) {
  TFamilyRequest request;
  request.Kind = TFamilyMessage::DropObjToWindow;
  request.WParam = 0xFFFFFFFF;
  request.LParam = 7;
  request.Text = std::string(250, 'p') + "/tarmola-clip-12.bhn" + std::string(5000, 'q');
  const std::vector<std::uint8_t> bytes = EncodeFamilyRequest(request);
  TFamilyRequest back;
  ASSERT_TRUE(DecodeFamilyRequest(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.Kind, request.Kind);
  EXPECT_EQ(back.WParam, request.WParam);
  EXPECT_EQ(back.LParam, 7u);
  EXPECT_EQ(back.Text, request.Text);
}

TEST(FamilyRequest, MalformedBytesAreRefused) {
  TFamilyRequest request;
  request.Kind = TFamilyMessage::MinimizeApp;
  request.Text = "abc";
  const std::vector<std::uint8_t> good = EncodeFamilyRequest(request);
  struct TCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  auto with = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> b = good;
    b[at] = value;
    return b;
  };
  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  std::vector<std::uint8_t> overLimit = good;
  const std::uint32_t tooLong = kFamilyTextLimit + 1;
  for (int i = 0; i < 4; ++i) overLimit[16 + i] = static_cast<std::uint8_t>(tooLong >> (8 * i));
  const TCase cases[] = {
      {"empty", {}},
      {"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 19)},
      {"magic", with(0, 'X')},
      {"kind 0", with(4, 0)},
      {"kind 7", with(4, 7)},
      {"truncated text", truncated},
      {"trailing byte", trailing},
      {"text over the limit", overLimit},
      {"length high byte", with(19, 0x80)},
  };
  for (const TCase& c : cases) {
    TFamilyRequest out;
    EXPECT_FALSE(DecodeFamilyRequest(c.bytes.data(), c.bytes.size(), out)) << c.what;
  }
  EXPECT_EQ(DecodeFamilyHeader(overLimit.data(), overLimit.size()), -1);
  EXPECT_EQ(DecodeFamilyHeader(good.data(), good.size()), 3);
}

}  // namespace
