// The messages and the start switch between camera servers and the
// instances that show their cameras.

#include "media/camera/CameraProtocol.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/FamilyLink.h"

namespace {

// Each dimension is held to 1..65535 before packing, and the word holds the width in the high 16
// bits and the height in the low 16 bits. So 0 and negative values become 1, and 70000 becomes
// 65535.
TEST(CameraProtocol, SizeWordHoldsEachDimensionTo16Bits) {
  struct TCase {
    long long width, height;
    int wantWidth, wantHeight;
  };
  const TCase cases[] = {
      {640, 480, 640, 480},
      // 70000 cannot be carried: it is held to the largest width.
      {70000, 480, 65535, 480},
      {640, 70000, 640, 65535},
      {0, 480, 1, 480},
      {-5, -7, 1, 1},
      {65535, 65535, 65535, 65535},
  };
  for (const TCase& c : cases) {
    int w = 0, h = 0;
    UnpackSizeWord(PackSizeWord(c.width, c.height), w, h);
    EXPECT_EQ(w, c.wantWidth) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.wantHeight) << c.width << "x" << c.height;
  }
  EXPECT_EQ(PackSizeWord(640, 480), (640u << 16) | 480u);
}

TEST(CameraProtocol, ClientMessagesTravelAndOddOnesAreRefused) {
  // Every kind, shown or not, comes back with its kind and its shown flag. Width and height are
  // compared only for Size, the one kind whose sizes the test checks.
  for (const bool shown : {false, true}) {
    for (const auto kind : {TCameraClientMessage::TKind::Register, TCameraClientMessage::TKind::Unregister,
                            TCameraClientMessage::TKind::Size}) {
      TCameraClientMessage out;
      out.Kind = kind;
      out.Shown = shown;
      out.Width = 1280;
      out.Height = 720;
      TCameraClientMessage back;
      ASSERT_TRUE(DecodeClientMessage(EncodeClientMessage(out), back));
      EXPECT_EQ(back.Kind, kind);
      EXPECT_EQ(back.Shown, shown);
      if (kind == TCameraClientMessage::TKind::Size) {
        EXPECT_EQ(back.Width, 1280);
        EXPECT_EQ(back.Height, 720);
      }
    }
  }
  // The codes as stored: -2 and -1 in the second integer.
  TCameraClientMessage registration;
  // A default-constructed message is a registration.
  EXPECT_EQ(EncodeClientMessage(registration).LParam, 0xFFFFFFFEu);
  TFamilyRequest odd = EncodeClientMessage(registration);
  odd.LParam = 5;
  TCameraClientMessage back;
  EXPECT_FALSE(DecodeClientMessage(odd, back)) << "a code that is none of the two";
  odd = EncodeClientMessage(registration);
  // An unknown bit in the second word makes the message fail to decode.
  odd.WParam |= 0x80;
  EXPECT_FALSE(DecodeClientMessage(odd, back)) << "unknown bits";
  odd = EncodeClientMessage({TCameraClientMessage::TKind::Size, true, 10, 10});
  // An LParam of 480 has 0 in its high half, so it decodes as a width of 0.
  odd.LParam = 480;
  EXPECT_FALSE(DecodeClientMessage(odd, back)) << "a width of 0";
  odd = EncodeClientMessage(registration);
  // The message has a valid camera payload but a different request kind.
  odd.Kind = TFamilyMessage::AddActiveApp;
  EXPECT_FALSE(DecodeClientMessage(odd, back)) << "another kind of request";
}

TEST(CameraProtocol, ServerMessagesCarryCodeAndCamera) {
  for (const auto code : {TCameraCode::FrameReady, TCameraCode::SetupFailed}) {
    const TFamilyRequest request = EncodeServerMessage({code, 3});
    // The camera number sits in the high 16 bits of WParam and the code in the low 16 bits.
    EXPECT_EQ(request.WParam, (3u << 16) | static_cast<std::uint32_t>(code));
    TCameraServerMessage back;
    ASSERT_TRUE(DecodeServerMessage(request, back));
    EXPECT_EQ(back.Code, code);
    EXPECT_EQ(back.Camera, 3);
  }
  TFamilyRequest odd = EncodeServerMessage({TCameraCode::FrameReady, 0});
  // A low half that matches neither code is refused.
  odd.WParam = 0x1234;
  TCameraServerMessage back;
  EXPECT_FALSE(DecodeServerMessage(odd, back));
}

TEST(CameraProtocol, StartSwitchNeedsExactlyFiveSaneFields) {
  const std::string made = CameraStartSwitch(4242, 1, 640, 480);
  // The fields follow the switch's prefix, and an interval of 10 is appended after width and
  // height.
  EXPECT_EQ(made, "/*24242,1,640,480,10");
  std::string fields;
  // The switch is found as one word among others on the command line, and only the fields after
  // its prefix are returned.
  ASSERT_TRUE(FindCameraStartSwitch("tarmola " + made + " extra", fields));
  EXPECT_EQ(fields, "4242,1,640,480,10");
  const TCameraStartRequest good = ParseCameraStart(fields);
  ASSERT_TRUE(good.Valid);
  EXPECT_EQ(good.Client, 4242u);
  EXPECT_EQ(good.Camera, 1);
  EXPECT_EQ(good.Width, 640);
  EXPECT_EQ(good.Height, 480);
  EXPECT_EQ(good.Interval, 10);
  EXPECT_FALSE(FindCameraStartSwitch("tarmola /*1 board.tmb", fields));
  EXPECT_FALSE(FindCameraStartSwitch("tarmola board.tmb", fields));
  EXPECT_FALSE(FindCameraStartSwitch("tarmola /", fields));
  // Refused: too few or too many fields, non-digits, a trailing character, empty fields, negative
  // numbers, a camera beyond 16 bits, a zero width, a height of 70000 and an overflowing client.
  // Each refusal leaves Camera at -1 and Width at 0, not a partly parsed value.
  for (const char* bad : {"", "1,2,3,4", "1,2,3,4,5,6", "a,0,640,480,10", "1,0,640,480,", "1,-1,640,480,10",
                          "1,65536,640,480,10", "1,0,0,480,10", "1,0,640,70000,10", "-1,0,640,480,10",
                          "99999999999999999999,0,640,480,10", "1,0,640,480,10x", ",,,,"}) {
    const TCameraStartRequest r = ParseCameraStart(bad);
    EXPECT_FALSE(r.Valid) << bad;
    EXPECT_EQ(r.Camera, -1) << bad;
    EXPECT_EQ(r.Width, 0) << bad;
  }
}

}  // namespace
