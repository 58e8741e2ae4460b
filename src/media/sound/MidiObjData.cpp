/*
 * Connects a MIDI part to the shared MIDI module: the part's stream is read into Copy, the shared
 * bytes the module plays, and whether the module plays this part is decided by comparing
 * module.Source() with Copy. UpdatePlayback, OnPageChange and Stop start, steer and stop the
 * module from the part's page, angle, opacity, place and x scale, while Restart marks that the
 * next update starts the file anew. In offline stepping these paths skip the module's Stop and
 * Play calls, but the Copy and Restart bookkeeping goes on.
 */
#include "media/sound/MidiObjData.h"

#include <fcntl.h>
#include <unistd.h>

#include "media/sound/MediaIcon.h"
#include "media/sound/MidiM.h"
#include "media/sound/PartStream.h"
#include "media/sound/SoundObjData.h"
#include "media/sound/WaveData.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "script/PartAnimation.h"
#include "script/RunControl.h"
#include "script/run/SimMain.h"
#include "storage/VFile.h"

namespace {

constexpr int kMidiIcon = 11;
constexpr int kUnit = 4096;
// Added to the current page, it keeps the integer part of the page position at CurPage, as far on
// as that page goes.
constexpr double kStayOnPage = 0.9999999999;

bool Offline() { return RunControl().IsOfflineStepping(); }
bool MediaSuspended() { return SimMainF && SimMainF->SuspendMedia; }

}  // namespace

TMidiObjData::TMidiObjData(TObj* part) : Part(part) { ReopenStreams(); }

TMidiObjData::~TMidiObjData() {
  if (MidiM2) MidiM2->Stop();
}

void TMidiObjData::Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  PaintMediaIcon(*Part, kMidiIcon, false, target, clip, transform, opacity);
}

void TMidiObjData::ReopenStreams() { ReopenPartStream(*Part, File, Copy != nullptr); }

void TMidiObjData::Stop(bool) {
  // Only a module playing this part's copy is stopped; dropping Copy makes the next update read
  // the stream anew. Restart is set either way.
  if (!Offline() && Copy && MidiM2 && MidiM2->Source() == Copy.get()) {
    if (MidiM2->IsPlaying()) MidiM2->Stop();
    Copy.reset();
  }
  Restart = true;
}

void TMidiObjData::UpdatePlayback() {
  if (MediaSuspended()) return;
  const bool repeats = Part->ScaleX < 0;
  // On page 0 a repeating file stops and its copy is dropped; a non-repeating one plays on to its
  // end with only Restart set.
  if (static_cast<int>(Part->PagePos) == 0) {
    if (repeats) {
      if (!Offline() && MidiM2 && Copy && MidiM2->Source() == Copy.get()) MidiM2->Stop();
      Copy.reset();
    }
    Restart = true;
    return;
  }
  TMidiM& module = MidiModule();
  // Another file is playing: it is stopped and this part starts anew.
  if (Copy && module.IsPlaying() && module.Source() != Copy.get()) {
    if (!Offline()) module.Stop();
    Restart = true;
  }
  const int percent = TWaveData::SpeedOfAngle(Part->Angle) * 100 / kUnit;
  const int pan = TSoundObjData::PanOf(*Part);
  const int opacity = std::clamp(Part->Alpha, 0, 255);
  const int right = pan * opacity * kUnit / 25500;
  const int left = (200 - pan) * opacity * kUnit / 25500;
  // The whole stream is read into a fresh copy; without a stream the copy is empty, which the
  // converter's Open rejects.
  if (!Copy) {
    Restart = true;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    if (File) {
      bytes->resize(static_cast<std::size_t>(std::max(0, File->Size())));
      File->Seek(0);
      File->Read(bytes->data(), static_cast<std::int32_t>(bytes->size()));
    }
    Copy = std::move(bytes);
  }
  // Loop is set before Play because SetupBuffers copies it into the converter.
  auto steer = [&] {
    module.Loop = repeats;
    module.SetTempo(percent);
    module.SetVolume(left, right);
  };
  if (module.IsPlaying()) {
    if (module.Source() == Copy.get()) {
      steer();
    } else {
      if (!Offline()) module.Stop();
      steer();
      if (!Offline()) module.Play(Part, Copy);
    }
    // While playing, each Restart starts a non-repeating file from its beginning; a repeating one
    // plays on.
    if (Restart && !repeats && !Offline()) {
      module.Stop();
      module.Play(Part, Copy);
      Restart = false;
    }
  } else if (Restart) {
    steer();
    if (!Offline()) module.Play(Part, Copy);
    steer();
    Restart = false;
  }
}

void TMidiObjData::OnPageChange(TObj*) {
  const bool repeats = Part->ScaleX < 0;
  if (Part->CurPage >= 1) {
    if (!(Part->RunFlags & kRunShown)) return;
    if (RunLive() && repeats) {
      PartAnimation().StopPartAnimation(Part, nullptr);
      // In a live run a repeating part stops its page animation and stays on its playing page.
      Part->SetPagePosition(Part->CurPage + kStayOnPage);
    }
    Restart = true;
    UpdatePlayback();
  } else if (repeats) {
    if (!Offline() && MidiM2 && Copy && MidiM2->Source() == Copy.get()) MidiM2->Stop();
    Copy.reset();
    Restart = true;
  }
}

// The stream is cleared only once the file has opened; copying goes in 4096-byte pieces until end
// of file or the first failing read, and still answers true.
bool TMidiObjData::ImportMidiFile(const std::string& fileName) {
  const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || !File) {
    if (fd >= 0) close(fd);
    return false;
  }
  File->Clear();
  File->Seek(0);
  std::vector<std::uint8_t> piece(4096);
  for (;;) {
    const ssize_t got = read(fd, piece.data(), piece.size());
    if (got <= 0) break;
    File->Write(piece.data(), static_cast<std::int32_t>(got));
  }
  close(fd);
  return true;
}
