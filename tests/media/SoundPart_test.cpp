// Sound parts: their pages start and stop the sound, their attributes steer
// it, a rename keeps it playing, and their icon.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/CursorDM.h"
#include "core/Img.h"
#include "media/SoundFixture.h"
#include "media/sound/SoundObjData.h"
#include "media/sound/WaveData.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/run/SimMain.h"

namespace {

class SoundPart : public TSoundFixture {
 protected:
  SoundPart() {
    board.Width = 1000;
    board.Height = 600;
    part = new TObj(&board, "Sound", kKindSound, 0);
    data = part->GetTypeData<TSoundObjData>();
  }

  // The part's sound: a steady 16-bit mono sound at 44100 Hz.
  void Fill(int frames, std::int16_t value = 8000) {
    TVFile& plain = NewStream();
    const std::vector<std::uint8_t> bytes = Pcm16(std::vector<std::int16_t>(static_cast<std::size_t>(frames), value));
    plain.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    TWaveFormat format = TSoundObjData::MakeWaveFormat(0);
    format.SamplesPerSec = 44100;
    TWaveM::StorePcm(format, plain, *data->Stream());
  }

  TSimMainF engine;
  TObj board{nullptr, "board", kKindControl, 0};
  TObj* part = nullptr;
  TSoundObjData* data = nullptr;
};

}  // namespace

// Half a turn one way doubles the speed, the other way halves it.
TEST(SoundSpeed, AngleMinusPiDoublesAndPlusPiHalves) {
  EXPECT_EQ(TWaveData::SpeedOfAngle(0), 4096);
  EXPECT_EQ(TWaveData::SpeedOfAngle(-std::numbers::pi), 8192);
  EXPECT_EQ(TWaveData::SpeedOfAngle(std::numbers::pi), 2048);
  EXPECT_EQ(TWaveData::SpeedOfAngle(1e300), 1);
  EXPECT_EQ(TWaveData::SpeedOfAngle(-1e300), 2147483647);
  EXPECT_EQ(TWaveData::SpeedOfAngle(std::nan("")), 4096);
}

TEST_F(SoundPart, ArrivingOnPlayStartsTheSoundSteeredByThePart) {
  Fill(20000);
  part->Angle = -std::numbers::pi;
  part->SetPagePosition(1);
  ASSERT_NE(data->Player, nullptr);
  EXPECT_TRUE(data->Player->Playing);
  EXPECT_EQ(data->Player->Speed, 8192);
  EXPECT_EQ(data->Player->Step, 8192);
  // An opaque part at the centre: three quarters on both sides.
  EXPECT_EQ(data->Player->VolLeft, 3072);
  EXPECT_EQ(data->Player->VolRight, 3072);
  EXPECT_EQ(Left(Mixer->CurrentBlock + TWaveM::kLead + 1, 0), 6000);
}

// Twice as fast, a sound runs through twice the frames a block.
TEST_F(SoundPart, HalfATurnPlaysItTwiceAsFast) {
  Fill(300000);
  part->SetPagePosition(1);
  const std::int64_t normal = data->Player->FrameCounter;
  EXPECT_EQ(normal, TWaveM::kAhead * 512);
  data->Stop(true);
  part->SetPagePosition(0);
  part->Angle = -std::numbers::pi;
  part->SetPagePosition(1);
  EXPECT_EQ(data->Player->FrameCounter, 2 * normal - 1);
}

// A negative scale y pans by the part's place on the board: right of the
// centre is louder on the right.
TEST_F(SoundPart, ANegativeScaleYPansByThePlace) {
  Fill(20000);
  part->X = 250;
  EXPECT_EQ(TSoundObjData::PanOf(*part), 100);
  part->ScaleY = -1;
  // 200 x 250 / 1001 + 100 = 149.95
  EXPECT_EQ(TSoundObjData::PanOf(*part), 149);
  part->SetPagePosition(1);
  EXPECT_EQ(data->Player->VolLeft, 255 * 51 * 3072 / 25500);
  EXPECT_EQ(data->Player->VolRight, 4096);
  part->X = -5000;
  EXPECT_EQ(TSoundObjData::PanOf(*part), 0);
}

// Fading the part out while it plays mixes the audio ahead anew.
TEST_F(SoundPart, FadingThePartChangesTheSoundAhead) {
  Fill(200000);
  part->SetPagePosition(1);
  part->Alpha = 0;
  Run(200);
  EXPECT_EQ(Left(Mixer->CurrentBlock + TWaveM::kLead + 1, 0), 0);
  EXPECT_EQ(Left(Mixer->CurrentBlock + 100, 0), 0);
}

// In a run a looping part stays on its playing page; page 0 stops it. A
// sound that does not loop plays on at page 0.
TEST_F(SoundPart, ALoopingPartStaysOnPlayAndStopsOnPageZero) {
  Fill(20000);
  engine.RunLive = true;
  engine.RunInProgress = true;
  part->ScaleX = -1;
  part->AnimRunning = 1;
  part->SetPagePosition(1);
  EXPECT_EQ(part->AnimRunning, 0);
  EXPECT_EQ(part->CurPage, 1);
  EXPECT_NEAR(part->PagePos, 1.9999999999, 1e-12);
  ASSERT_NE(data->Player, nullptr);
  EXPECT_TRUE(data->Player->Loop);
  part->SetPagePosition(0);
  EXPECT_EQ(data->Player, nullptr);
  EXPECT_EQ(Mixer->PlayingCount(), 0);
  part->ScaleX = 1;
  part->SetPagePosition(1);
  part->SetPagePosition(0);
  ASSERT_NE(data->Player, nullptr);
  EXPECT_TRUE(data->Player->Playing);
  engine.RunLive = false;
  engine.RunInProgress = false;
}

// Every arrival on a playing page starts the sound from its beginning.
TEST_F(SoundPart, EachArrivalRestartsTheSound) {
  Fill(200000);
  part->SetPagePosition(1);
  Run(1000);
  const std::int64_t later = data->Player->FrameCounter;
  part->SetPagePosition(0);
  part->SetPagePosition(1);
  EXPECT_LT(data->Player->FrameCounter, later);
}

TEST_F(SoundPart, ARenamedPartPlaysOnFromItsStreamUnderTheNewName) {
  Fill(200000, 4000);
  part->SetPagePosition(1);
  TWaveData* player = data->Player.get();
  ASSERT_EQ(part->Rename("Renamed", true), 0);
  EXPECT_EQ(data->Player.get(), player);
  EXPECT_TRUE(data->Stream()->IsNamed(part->GetPath() + "!0"));
  Run(3000);
  EXPECT_TRUE(player->Playing);
  EXPECT_EQ(Left(Mixer->CurrentBlock + 100, 0), 3000);
}

// Kept playing: a sound that does not loop while its part's or its
// holder's animation runs; a record part's holder counts for the record
// part.
TEST_F(SoundPart, HidingStopsUnlessTheSoundIsKept) {
  Fill(200000);
  part->SetPagePosition(1);
  board.AnimRunning = 1;
  data->StopIfNotKept(true);
  EXPECT_NE(data->Player, nullptr);
  part->ScaleX = -1;
  data->StopIfNotKept(true);
  EXPECT_EQ(data->Player, nullptr);
  EXPECT_TRUE(data->Restart);
}

TEST_F(SoundPart, NothingStartsWhileAScreenRecordingSuspendsMedia) {
  Fill(2000);
  engine.SuspendMedia = true;
  part->SetPagePosition(1);
  EXPECT_EQ(data->Player, nullptr);
  engine.SuspendMedia = false;
  data->UpdatePlayback();
  EXPECT_NE(data->Player, nullptr);
}

// Reload: mode 0 stops and tells whether a player was there; 1 starts anew.
TEST_F(SoundPart, ReloadStopsAndStartsAnew) {
  Fill(200000);
  EXPECT_EQ(data->Reload(0), 2);
  EXPECT_EQ(data->Reload(1), 0);
  ASSERT_NE(data->Player, nullptr);
  EXPECT_TRUE(data->Player->Playing);
  EXPECT_EQ(data->Reload(0), 1);
  EXPECT_EQ(data->Player, nullptr);
  EXPECT_EQ(data->Reload(2), 0);
  EXPECT_EQ(data->Player, nullptr);
}

// The icon: share icon 9 at rest, 10 on the playing page; while the part
// shows its animation on display its light grey turns cyan, but not in the
// loudspeaker.
TEST_F(SoundPart, TheIconShowsRestOrPlayAndTurnsCyanOutsideTheSpeaker) {
  TCursorDM cursors;
  part->Width = part->Height = 64;
  auto paint = [&] {
    TImg target(64, 64);
    TPartTransform identity;
    data->Paint(target, target.Bounds, identity, 255);
    return std::vector<std::uint32_t>(target.Pixels, target.Pixels + 64 * 64);
  };
  auto icon = [&](int n) {
    TImg image(64, 64);
    cursors.CopyShareIcon2x(n, image);
    return std::vector<std::uint32_t>(image.Pixels, image.Pixels + 64 * 64);
  };
  EXPECT_EQ(paint(), icon(9));
  part->PagePos = 1;
  EXPECT_EQ(paint(), icon(10));
  part->DispAnim = 1;
  const std::vector<std::uint32_t> tinted = paint(), plain = icon(10);
  int changed = 0;
  for (int i = 0; i < 64 * 64; ++i) {
    if (tinted[static_cast<std::size_t>(i)] == plain[static_cast<std::size_t>(i)]) continue;
    ++changed;
    EXPECT_EQ(plain[static_cast<std::size_t>(i)], 0xFFC6C6C6u);
    EXPECT_EQ(tinted[static_cast<std::size_t>(i)], 0xFF00C6C6u);
    const int x = i % 64, y = i / 64;
    EXPECT_FALSE(x >= 8 && x <= 13 && y >= 26 && y <= 38) << x << "," << y;
  }
  EXPECT_GT(changed, 0);
  // A box twice as wide gets the icon stretched to it.
  part->Width = 128;
  TImg big(128, 64);
  TPartTransform identity;
  data->Paint(big, big.Bounds, identity, 255);
  auto inked = [](const std::uint32_t* pixels, int count) {
    return std::count_if(pixels, pixels + count, [](std::uint32_t p) { return (p >> 24) != 0; });
  };
  const double ratio = static_cast<double>(inked(big.Pixels, 128 * 64)) / static_cast<double>(inked(tinted.data(), 64 * 64));
  EXPECT_NEAR(ratio, 2.0, 0.2);
}
