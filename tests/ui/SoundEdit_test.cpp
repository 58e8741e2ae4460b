// The waveform editor: selecting, the editing buttons on their edge cases,
// format changes, the part's options, OK and Cancel, and the recording
// dialog on a fake input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/sound/SoundObjData.h"
#include "media/sound/WaveData.h"
#include "media/sound/WaveM.h"
#include "model/Obj.h"
#include "platform/AudioDevice.h"
#include "platform/ModalResult.h"
#include "storage/FileM.h"
#include "storage/VFile.h"
#include "support/FakeClock.h"
#include "support/FedAudioInput.h"
#include "support/RecordingDesktop.h"
#include "ui/panels/RecSound.h"
#include "ui/panels/SoundEdit.h"

namespace {

std::vector<std::uint8_t> Bytes(TVFile& stream) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
  stream.Seek(0);
  stream.Read(bytes.data(), stream.Size());
  return bytes;
}

std::vector<std::int16_t> Values(TVFile& stream) {
  const std::vector<std::uint8_t> bytes = Bytes(stream);
  std::vector<std::int16_t> values;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) values.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
  return values;
}

std::vector<std::uint8_t> Pcm(const std::vector<std::int16_t>& values) {
  std::vector<std::uint8_t> bytes;
  for (std::int16_t v : values) {
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  }
  return bytes;
}

class SoundEdit : public testing::Test {
 protected:
  SoundEdit() {
    previousInput = SetAudioInputFactory([this](const TAudioFormat& format) -> std::unique_ptr<TAudioInput> {
      if (noMicrophone) return nullptr;
      auto input = std::make_unique<TFedAudioInput>(format);
      microphone = input.get();
      return input;
    });
    part = new TObj(&board, "Sound", kKindSound, 0);
    data = part->GetTypeData<TSoundObjData>();
  }
  ~SoundEdit() override { SetAudioInputFactory(previousInput); }

  // The part's sound: plain PCM of a format code.
  void Fill(const std::vector<std::uint8_t>& bytes, int code) {
    TVFile plain(files.ScratchFile(), "*plain");
    plain.Clear();
    plain.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    TWaveM::StorePcm(TSoundObjData::MakeWaveFormat(code), plain, *data->Stream());
  }
  void Open() {
    editor.SetTarget(part);
    editor.FormShow();
    ASSERT_NE(editor.Edit, nullptr);
  }
  void Select(std::int64_t start, std::int64_t end) {
    editor.SelStart = start;
    editor.SelEnd = end;
  }

  TFakeClock clock;
  TRecordingDesktop desktop;
  TFileM files{64};
  TWaveM mixer;
  TObj board{nullptr, "board", kKindControl, 0};
  TObj* part = nullptr;
  TSoundObjData* data = nullptr;
  TSoundEditF editor;
  TFedAudioInput* microphone = nullptr;
  bool noMicrophone = false;
  TAudioInputFactory previousInput;
};

constexpr int kMono16 = 0x12005622;    // 22050 Hz, 16 bits, mono
constexpr int kMono8 = 0x11005622;     // 22050 Hz, 8 bits, mono
constexpr int kStereo16 = 0x2200AC44;  // 44100 Hz, 16 bits, stereo

}  // namespace

TEST_F(SoundEdit, OpeningDecodesThePartsSoundAndSelectsItWhole) {
  Fill(Pcm({400, 800, -400, 0}), kMono16);
  Open();
  EXPECT_EQ(editor.Caption, "ｻｳﾝﾄﾞ編集 - Sound");
  EXPECT_EQ(editor.FormatIndex, 4);
  EXPECT_EQ(editor.Frames, 4);
  EXPECT_EQ(editor.SelStart, 0);
  EXPECT_EQ(editor.SelEnd, 4);
  EXPECT_EQ(Values(*editor.Edit), (std::vector<std::int16_t>{400, 800, -400, 0}));
  EXPECT_EQ(editor.TimeLabel, "選択範囲 0.00秒  - 0.00秒 ( 0.00秒)");
  ASSERT_NE(editor.MainView, nullptr);
  EXPECT_EQ(editor.MainView->Width, 500);
}

// A click exactly halfway moves the end; the right button always moves
// the end; dragging the start past the end turns the drag round.
TEST_F(SoundEdit, ClicksAndDragsMoveTheNearerEnd) {
  Fill(Pcm(std::vector<std::int16_t>(1000, 0)), kMono16);
  Open();
  const std::int64_t perColumn = editor.FramesPerColumn();  // (500 + 1000) / 500 = 3
  ASSERT_EQ(perColumn, 3);
  Select(30, 90);
  editor.MainPaintBoxMouseDown(20, false);  // frame 60: as near to both
  EXPECT_EQ(editor.SelEnd, 60);
  editor.MainPaintBoxMouseUp(20);
  editor.MainPaintBoxMouseDown(11, true);  // frame 33, near the start, right button
  EXPECT_EQ(editor.SelStart, 30);
  EXPECT_EQ(editor.SelEnd, 33);
  editor.MainPaintBoxMouseUp(11);
  Select(30, 90);
  editor.MainPaintBoxMouseDown(11, false);
  EXPECT_EQ(editor.SelStart, 33);
  editor.MainPaintBoxMouseMove(40);  // frame 120, past the end
  EXPECT_EQ(editor.SelStart, 33);
  EXPECT_EQ(editor.SelEnd, 120);
  editor.MainPaintBoxMouseMove(5);  // back below the start: the end stays
  EXPECT_EQ(editor.SelStart, 15);
  EXPECT_EQ(editor.SelEnd, 120);
  editor.MainPaintBoxMouseUp(5);
  EXPECT_FALSE(editor.ButtonHeld);
}

// Volume up: over more than 1024 values the mean is taken out first, then
// everything grows by an eighth, saturating; over fewer the mean counts 0.
TEST_F(SoundEdit, VolumeUpRemovesTheMeanOfLongRangesAndSaturates) {
  std::vector<std::int16_t> values(2000, 1000);
  values[0] = 30000;
  values[2] = -30000;
  Fill(Pcm(values), kMono16);
  Open();
  Select(0, 1024);
  editor.VolumeBtnClick(TVolumeOp::Up);
  std::vector<std::int16_t> up = Values(*editor.Edit);
  EXPECT_EQ(up[0], 32767);
  EXPECT_EQ(up[2], -32768);
  EXPECT_EQ(up[3], 1125);
  EXPECT_EQ(up[1500], 1000);
  Select(0, 2000);
  editor.VolumeBtnClick(TVolumeOp::Up);
  up = Values(*editor.Edit);
  // mean = (32767 - 32768 + 1022 x 1125 + 976 x 1000) / 2000 = 1062
  EXPECT_EQ(up[3], (1125 - 1062) + (1125 - 1062) / 8);
  EXPECT_EQ(up[1500], (1000 - 1062) + (1000 - 1062) / 8);
}

TEST_F(SoundEdit, VolumeDownAndFadesAndSmoothingMakeAnEightBitSoundSixteenBit) {
  for (int button = 0; button < 4; ++button) {
    SCOPED_TRACE(button);
    Fill(std::vector<std::uint8_t>(100, 200), kMono8);
    Open();
    EXPECT_EQ(editor.FormatIndex, 1);
    if (button == 0) editor.VolumeBtnClick(TVolumeOp::Down);
    if (button == 1) editor.FadeBtnClick(TFadeOp::In);
    if (button == 2) editor.FadeBtnClick(TFadeOp::Out);
    if (button == 3) editor.FadeBtnClick(TFadeOp::Smooth);
    EXPECT_EQ(editor.FormatIndex, 4);
    EXPECT_EQ(editor.Format.BitsPerSample, 16);
    EXPECT_EQ(editor.Format.SamplesPerSec, 22050u);
    EXPECT_EQ(editor.Frames, 100);
    editor.CancelBtnClick();
    editor.FormHide();
  }
}

TEST_F(SoundEdit, VolumeZeroKeepsAnEightBitSoundAndWrites128) {
  Fill(std::vector<std::uint8_t>(10, 200), kMono8);
  Open();
  Select(2, 5);
  editor.VolumeBtnClick(TVolumeOp::ToZero);
  EXPECT_EQ(editor.Format.BitsPerSample, 8);
  EXPECT_EQ(Bytes(*editor.Edit), (std::vector<std::uint8_t>{200, 200, 128, 128, 128, 200, 200, 200, 200, 200}));
}

// Fade in starts at exactly 0, fade out ends at 0; smoothing from the very
// start begins from 0, elsewhere from the value before the range.
TEST_F(SoundEdit, FadesReachZeroAtTheirEndsAndSmoothingStartsRight) {
  Fill(Pcm(std::vector<std::int16_t>(8, 8000)), kMono16);
  Open();
  editor.FadeBtnClick(TFadeOp::In);
  std::vector<std::int16_t> v = Values(*editor.Edit);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[4], 4000);
  EXPECT_EQ(v[7], 7000);
  editor.FadeBtnClick(TFadeOp::Out);
  v = Values(*editor.Edit);
  EXPECT_EQ(v[7], 0);
  EXPECT_EQ(v[0], 0);
  editor.CancelBtnClick();
  editor.FormHide();

  Fill(Pcm({4000, 4000, 4000, 4000}), kMono16);
  Open();
  editor.FadeBtnClick(TFadeOp::Smooth);
  EXPECT_EQ(Values(*editor.Edit), (std::vector<std::int16_t>{1000, 1750, 2313, 2735}));
  Fill(Pcm({4000, 0, 0, 0}), kMono16);
  editor.CancelBtnClick();
  editor.FormHide();
  Open();
  Select(1, 4);
  editor.FadeBtnClick(TFadeOp::Smooth);
  EXPECT_EQ(Values(*editor.Edit), (std::vector<std::int16_t>{4000, 3000, 2250, 1688}));
}

// The cutting buttons with an empty selection: duplicate and insert change
// nothing; keeping only the selection leaves no sound.
TEST_F(SoundEdit, CuttingButtonsOnAnEmptySelection) {
  const std::vector<std::int16_t> values{100, 200, 300, 400};
  Fill(Pcm(values), kMono16);
  Open();
  for (TCutOp op : {TCutOp::Duplicate, TCutOp::InsertSilence}) {
    Select(2, 2);
    editor.CutOutSideBtnClick(op);
    EXPECT_EQ(Values(*editor.Edit), values);
  }
  Select(1, 3);
  editor.CutOutSideBtnClick(TCutOp::Duplicate);
  EXPECT_EQ(Values(*editor.Edit), (std::vector<std::int16_t>{100, 200, 300, 200, 300, 400}));
  Select(1, 2);
  editor.CutOutSideBtnClick(TCutOp::InsertSilence);
  EXPECT_EQ(Values(*editor.Edit), (std::vector<std::int16_t>{100, 0, 200, 300, 200, 300, 400}));
  Select(0, 3);
  editor.CutOutSideBtnClick(TCutOp::InSide);
  EXPECT_EQ(Values(*editor.Edit), (std::vector<std::int16_t>{300, 200, 300, 400}));
  EXPECT_EQ(editor.SelEnd, 4);
  Select(2, 2);
  editor.CutOutSideBtnClick(TCutOp::OutSide);
  EXPECT_EQ(editor.Frames, 0);
}

// 44100 to 11025 Hz averages groups of four frames; 11025 to 22050 makes
// two frames of each, the last pair repeating the last; stereo to mono
// averages toward zero.
TEST_F(SoundEdit, ConversionsAverageOrInterpolate) {
  TVFile source(files.ScratchFile(), "*from");
  TVFile target(files.ScratchFile(), "*to");
  auto convert = [&](const std::vector<std::int16_t>& values, int from, int to) {
    source.Clear();
    target.Clear();
    const std::vector<std::uint8_t> bytes = Pcm(values);
    source.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    TSoundEditF::ConvertPcm(TSoundEditF::FormatOfIndex(from), TSoundEditF::FormatOfIndex(to), source, target);
    return Values(target);
  };
  EXPECT_EQ(convert({0, 4, 8, 12, 100, 100, 100, 104}, 5, 3), (std::vector<std::int16_t>{6, 101}));
  EXPECT_EQ(convert({0, 1000, 2000}, 3, 4), (std::vector<std::int16_t>{0, 500, 1000, 1500, 2000, 2000}));
  EXPECT_EQ(convert({-3, 0, 5, 2}, 11, 5), (std::vector<std::int16_t>{-1, 3}));
  // 8 bits to 16 and back.
  source.Clear();
  target.Clear();
  const std::uint8_t bytes[] = {0, 128, 255};
  source.Write(bytes, 3);
  TSoundEditF::ConvertPcm(TSoundEditF::FormatOfIndex(0), TSoundEditF::FormatOfIndex(3), source, target);
  EXPECT_EQ(Values(target), (std::vector<std::int16_t>{-32768, 0, 32512}));
}

TEST_F(SoundEdit, AChosenFormatConvertsTheSoundAndSelectsItWhole) {
  Fill(Pcm(std::vector<std::int16_t>(4410, 800)), (kStereo16 & ~0xFFFFFF) | 22050);
  Open();
  EXPECT_EQ(editor.FormatIndex, 10);
  Select(1, 2);
  editor.SoundTypeComboBoxChange(4);
  EXPECT_EQ(editor.Format.Channels, 1);
  EXPECT_EQ(editor.Frames, 2205);
  EXPECT_EQ(editor.SelEnd, 2205);
  EXPECT_EQ(Values(*editor.Edit)[100], 800);
}

// The boxes act on the part at once; Cancel puts the part back, OK keeps
// it. No mouse unticked on a part that had no click action gives 3.
TEST_F(SoundEdit, OptionsActAtOnceAndCancelPutsThemBack) {
  Fill(Pcm({1, 2}), kMono16);
  part->MouseModes = 0x20;
  Open();
  EXPECT_TRUE(editor.NoMouse);
  editor.LoopPlay = true;
  editor.StereoPlay = true;
  editor.NoMouse = false;
  editor.CheckBoxClick();
  EXPECT_LT(part->ScaleX, 0);
  EXPECT_LT(part->ScaleY, 0);
  EXPECT_EQ(part->MouseModes, 0x23);
  editor.CancelBtnClick();
  editor.FormHide();
  EXPECT_GT(part->ScaleX, 0);
  EXPECT_GT(part->ScaleY, 0);
  EXPECT_EQ(part->MouseModes, 0x20);
  EXPECT_EQ(editor.Target.Get(), nullptr);

  part->MouseModes = 0x01;
  Open();
  editor.LoopPlay = true;
  editor.NoMouse = true;
  editor.CheckBoxClick();
  EXPECT_EQ(part->MouseModes, 0x00);
  editor.OkBtnClick();
  editor.FormHide();
  EXPECT_LT(part->ScaleX, 0);
  EXPECT_EQ(part->MouseModes, 0x00);
  EXPECT_EQ(editor.Target.Get(), part);
}

// OK with a part selection asks first; it stores the sound into the part
// and, with the box ticked, fits the parent's page time to it.
TEST_F(SoundEdit, OkStoresTheSoundAndFitsTheParentsPageTime) {
  Fill(Pcm(std::vector<std::int16_t>(22050 * 5, 400)), kMono16);  // 5 s
  Open();
  Select(0, 22050 * 5 / 2);
  desktop.Press("キャンセル");
  editor.OkBtnClick();
  EXPECT_FALSE(editor.CloseRequested);
  EXPECT_EQ(editor.SelEnd, 22050 * 5);
  Select(22050 * 5 / 2, 22050 * 5);
  editor.AdjustParentPageTime = true;
  editor.AdjustParentPageTimeCBoxClick();
  desktop.Press("はい(&Y)");
  editor.OkBtnClick();
  EXPECT_TRUE(editor.CloseRequested);
  EXPECT_TRUE(editor.OkPressed);
  editor.FormHide();
  EXPECT_EQ(board.GetPageTime(board.CurPage), 2500);
  TSoundHeader header;
  ASSERT_TRUE(header.Read(*data->Stream()));
  EXPECT_EQ(header.PcmBytes, 2u * 22050 * 5 / 2);
  EXPECT_EQ(part->KindOption & 1, 1);
}

// A new part: the recording dialog opens from the editor's start timer.
// Two seconds of stereo 16-bit 44100 Hz go in whole buffers; what came
// before the start button is not recorded.
TEST_F(SoundEdit, ARecordingGoesInAtTheSelectionStart) {
  Fill({}, 0);
  editor.StartWithRecording = true;
  Open();
  EXPECT_TRUE(editor.StartTimerEnabled);
  editor.SoundTypeComboBoxChange(11);
  std::string caption;
  desktop.AnswerPanel<TRecSoundF>([&](TRecSoundF& dialog) {
    EXPECT_EQ(dialog.Caption, "録音開始ﾎﾞﾀﾝで録音開始");
    EXPECT_FALSE(dialog.StopEnabled);
    microphone->Pending.assign(8192, 0x40);
    dialog.RecSoundTimerTimer();
    dialog.StartRecBtnClick();
    EXPECT_EQ(dialog.Caption, "録音中 -     0.0秒");
    EXPECT_TRUE(dialog.StopEnabled);
    std::vector<std::int16_t> two(2 * 44100 * 2);
    for (std::size_t i = 0; i < two.size(); ++i) two[i] = static_cast<std::int16_t>(i % 2 ? 3000 : -3000);
    // The device delivers a tenth of a second at a time.
    const std::vector<std::uint8_t> bytes = Pcm(two);
    for (std::size_t at = 0; at < bytes.size(); at += 17640) {
      microphone->Pending.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + 17640)));
      dialog.RecSoundTimerTimer();
    }
    caption = dialog.Caption;
    EXPECT_EQ(dialog.LeftLevel, 0);
    dialog.StopRecBtnClick();
    return kModalOk;
  });
  editor.StartTimerTimer();
  EXPECT_EQ(caption, "録音中 -     2.0秒");
  EXPECT_NEAR(static_cast<double>(editor.ByteLength), 352800.0, 2048.0);
  EXPECT_EQ(editor.ByteLength % 2048, 0);
  EXPECT_EQ(Values(*editor.Edit)[1], 3000);
}

TEST_F(SoundEdit, EightBitSilenceShowsLevelZeroAndCancelDiscards) {
  Fill({}, 0);
  Open();
  editor.SoundTypeComboBoxChange(0);
  desktop.AnswerPanel<TRecSoundF>([&](TRecSoundF& dialog) {
    microphone->Pending.assign(4096, 128);
    dialog.StartRecBtnClick();
    microphone->Pending.assign(4096, 128);
    dialog.RecSoundTimerTimer();
    EXPECT_EQ(dialog.LeftLevel, 0);
    EXPECT_EQ(dialog.RightLevel, 0);
    microphone->Pending.assign(4096, 200);
    dialog.RecSoundTimerTimer();
    EXPECT_EQ(dialog.LeftLevel, 0);  // a steady level: the mean is removed
    dialog.CancelBtnClick();
    return kModalCancel;
  });
  editor.RecBtnClick();
  EXPECT_EQ(editor.ByteLength, 0);
}

TEST_F(SoundEdit, WithoutAMicrophoneTheDialogSaysSoAndRecordsNothing) {
  noMicrophone = true;
  Fill({}, 0);
  Open();
  desktop.Press("OK");
  desktop.AnswerPanel<TRecSoundF>([&](TRecSoundF& dialog) {
    dialog.StartRecBtnClick();
    dialog.StopRecBtnClick();
    return kModalOk;
  });
  editor.RecBtnClick();
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_NE(desktop.boxes()[0].text.find("録音デバイスが開けません。"), std::string::npos);
  EXPECT_EQ(editor.ByteLength, 0);
}
