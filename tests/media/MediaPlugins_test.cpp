// The media libraries are plug-ins opened the first time they are needed:
// the build puts them where the program looks, and without them the board
// goes on, telling the user once what is missing.
#include "media/MediaPlugins.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "media/MediaCodecs.h"
#include "media/MediaFile.h"
#include "media/export/MovieWriter.h"
#include "media/sound/MidiSynth.h"
#include "media/sound/SoundDevicePlugin.h"
#include "platform/PluginLibrary.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

TEST(MediaPlugins, TheCodecsAndTheSynthesizerLieWhereTheProgramLooks) {
  // The recording desktop keeps the message boxes shown; none means no plug-in was reported
  // missing.
  TRecordingDesktop desktop;
  ASSERT_NE(MediaCodecs(), nullptr);
  std::string error;
  EXPECT_NE(MakeFluidSynth(error), nullptr) << error;
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST(MediaPlugins, AnEntryTheLibraryLacksIsMissing) {
  std::string error;
  // A missing entry gives null and names the entry in error; the library itself is given by name
  // without its file prefix or extension.
  EXPECT_EQ(PluginEntry("tarmola-ffmpeg", "NoSuchEntry", error), nullptr);
  EXPECT_NE(error.find("NoSuchEntry"), std::string::npos) << error;
}

TEST(MediaPlugins, TheFolderIsLibTarmolaBesideTheProgramsBin) {
  // The program's own folder is replaced by lib/tarmola beside it, whatever that folder is called:
  // /build/src/tarmola gives /build/lib/tarmola.
  EXPECT_EQ(PluginFolderOf("/usr/bin/tarmola"), "/usr/lib/tarmola");
  EXPECT_EQ(PluginFolderOf("/build/src/tarmola"), "/build/lib/tarmola");
}

// Every plug-in looked for in an empty folder.
class MissingPlugins : public ::testing::Test {
 protected:
  // previous_ is declared after dir, so dir.Path exists when the folder is switched; the
  // destructor restores the old folder so that later tests find the real plug-ins.
  MissingPlugins() : previous_(SetPluginFolder(dir.Path)) {}
  ~MissingPlugins() override { SetPluginFolder(previous_); }

  // The boxes shown that name the file.
  long Told(const std::string& file) const {
    // Counts the boxes whose text names the file, so a second report of the same file would show.
    return std::count_if(desktop.boxes().begin(), desktop.boxes().end(),
                         [&](const TRecordedBox& box) { return box.text.find(file) != std::string::npos; });
  }

  TRecordingDesktop desktop;
  TTempDir dir;

 private:
  std::string previous_;
};

TEST_F(MissingPlugins, MediaFilesDoNotOpenAndTheUserIsToldOnce) {
  std::ofstream(dir.File("a.y4m"), std::ios::binary) << "YUV4MPEG2 W4 H4 F25:1 Ip A1:1 C420jpeg\nFRAME\n"
                                                     << std::string(24, '\x80');
  TMediaFile media;
  EXPECT_FALSE(media.Open(dir.File("a.y4m")));
  // A second open fails the same way, but the user is not told again.
  EXPECT_FALSE(media.Open(dir.File("a.y4m")));
  EXPECT_FALSE(media.Info().Video);
  EXPECT_EQ(Told("libtarmola-ffmpeg.so"), 1);
}

TEST_F(MissingPlugins, NoMovieIsWrittenAndTheReasonNamesThePlugin) {
  TMovieFormat format;
  format.Width = format.Height = 16;
  EXPECT_FALSE(TMovieWriter::Available(format));
  // The handle is a real open file, so the writer's failure and its Error come from the missing
  // plug-in.
  const int handle = ::open(dir.File("a.avi").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(handle, 0);
  TMovieWriter writer;
  EXPECT_FALSE(writer.Open(handle, format));
  // After a failed Open, writing and finishing fail as well.
  EXPECT_FALSE(writer.WriteAudio(nullptr, 0));
  EXPECT_FALSE(writer.Finish());
  ::close(handle);
  EXPECT_NE(writer.Error.find("libtarmola-ffmpeg.so"), std::string::npos) << writer.Error;
}

TEST_F(MissingPlugins, NoSynthesizerAndTheReasonNamesThePlugin) {
  std::string error;
  EXPECT_EQ(MakeFluidSynth(error), nullptr);
  EXPECT_NE(error.find("libtarmola-fluidsynth.so"), std::string::npos) << error;
  EXPECT_EQ(Told("libtarmola-fluidsynth.so"), 1);
}

TEST_F(MissingPlugins, SoundPlaysSilentlyAndNothingRecords) {
  // The factories are cleared so that InstallSoundDevicePlugin has to load the plug-in; they are
  // restored before any ASSERT, which would otherwise return early and leave them cleared.
  TAudioOutputFactory outputs = SetAudioOutputFactory({});
  TAudioInputFactory inputs = SetAudioInputFactory({});
  InstallSoundDevicePlugin();
  const std::unique_ptr<TAudioOutput> output = OpenAudioOutput(TAudioFormat{});
  const std::unique_ptr<TAudioInput> input = OpenAudioInput(TAudioFormat{});
  SetAudioOutputFactory(std::move(outputs));
  SetAudioInputFactory(std::move(inputs));
  ASSERT_NE(output, nullptr);
  // Without the plug-in, output falls back to a null output that plays nothing, while no input is
  // opened.
  EXPECT_NE(dynamic_cast<TNullAudioOutput*>(output.get()), nullptr);
  EXPECT_EQ(input, nullptr);
  EXPECT_EQ(Told("libtarmola-qtaudio.so"), 1);
}

}  // namespace
