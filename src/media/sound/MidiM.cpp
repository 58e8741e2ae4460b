/*
 * Plays a MIDI file by converting it into eight stream buffers and sequencing their events against
 * the mixer's sample clock. Play binds the source, opens the stream and fills the buffers through
 * SetupBuffers. RenderAhead, called by the mixer, renders blocks ahead of the play position, and
 * RenderBlock walks the queued buffers, rendering the synthesizer up to each event's sample and
 * then dispatching it. A buffer played to its end goes to BufferDone, which converts it anew and
 * queues it again, or moves State toward Finished once a non-repeating file ends. The timer,
 * SetTempo and SetVolume steer StreamTempo and the line gains that rendering reads.
 */
#include "media/sound/MidiM.h"

#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "media/sound/MidiSynth.h"
#include "media/sound/SoundObjData.h"
#include "media/sound/WaveData.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/RunControl.h"

// Set by the constructor; the destructor clears it only while it still points at that instance.
TMidiM* MidiM2 = nullptr;

namespace {

constexpr int kUnit = 4096;
// The line gain at which RenderAhead leaves samples unchanged; a sample is scaled by Line /
// kLineFull.
constexpr int kLineFull = 0xFFFF;
// The tempo field of an event word is the 24 bits below the type byte, so stream tempos are
// clamped to this.
constexpr std::uint32_t kLargestTempo = 0xFFFFFF;
// Events one block may dispatch at most: a file of thousands of events at
// one tick does not hold the mixer up.
constexpr int kMostEventsPerBlock = 4096;

// Function-local static, so the module is made on first use; after FreeMidiModule resets it, the
// next MidiModule call makes a new one.
std::unique_ptr<TMidiM>& Module() {
  static std::unique_ptr<TMidiM> module;
  return module;
}

int RunSpeed() { return RunControl().GetRunSpeed(); }

}  // namespace

TMidiM& MidiModule() {
  if (!Module()) Module() = std::make_unique<TMidiM>();
  return *Module();
}

void FreeMidiModule() { Module().reset(); }

// Without a synthesizer the module still exists, but OpenStream then refuses to open, so Play
// never starts.
TMidiM::TMidiM() {
  MidiM2 = this;
  synth_ = MakeMidiSynth(LastError);
  if (!synth_) ShowErrorMessage("MIDIの音源(ｻｳﾝﾄﾞﾌｫﾝﾄ)が開けません。");
  if (WaveM) WaveM->Synth = this;
}

// Stop runs first so the synthesizer is reset while still owned; each global is cleared only if it
// still refers to this instance, so a newer module stays hooked up.
TMidiM::~TMidiM() {
  Stop();
  if (WaveM && WaveM->Synth == this) WaveM->Synth = nullptr;
  if (MidiM2 == this) MidiM2 = nullptr;
}

// appliedLeft_ and appliedRight_ at -1 make the next SetVolume write the line gains whatever they
// are. Without a synthesizer streamOpen_ stays false and LastError is set.
void TMidiM::OpenStream() {
  Paused = false;
  LastTempoAsked = 0;
  appliedLeft_ = appliedRight_ = -1;
  TempoPercent = 100;
  if (!synth_) {
    LastError = "MidiStreamOpen";
    return;
  }
  streamOpen_ = true;
}

// Only the queue and the sequencer's position are cleared; the buffers' contents stay as they are.
void TMidiM::ResetPlayer() {
  queue_.clear();
  eventIndex_ = 0;
  ticksToNext_ = 0;
  returned_ = 0;
  stopPending_ = false;
}

// The converter is reopened on the source, so every setup starts from the file's first event.
// StreamTempo starts at the file tempo over the percentage: 500000 at 50 % gives 1000000 µs per
// quarter note.
bool TMidiM::SetupBuffers() {
  if (!source_ || !converter_.Open(source_->data(), source_->size())) return false;
  converter_.Loop = Loop;
  converter_.TempoPercent = TempoPercent;
  StreamTempo = std::clamp<std::uint32_t>(converter_.FileTempo * 100u / static_cast<std::uint32_t>(TempoPercent), 1,
                                          kLargestTempo);
  ResetPlayer();
  for (int i = 0; i < kBuffers; ++i) {
    TMidiBuffer& buffer = buffers_[static_cast<std::size_t>(i)];
    buffer.Reset();
    // Only buffer 0 is converted with first = true, which starts the converter from the beginning;
    // the others go on from where the previous one stopped.
    const TMidiConvert result = converter_.Convert(i == 0, buffer);
    if (result == TMidiConvert::Error) {
      LastError = "Initial conversion pass failed";
      return false;
    }
    if (result == TMidiConvert::EndOfFile) {
      // The buffers never queued count as back already.
      State = TCallbackState::LastBuffers;
      // If the file ends while buffer 3 is being filled, buffers 0..2 are queued and returned_
      // becomes 5, so it reaches kBuffers after the three queued buffers come back.
      returned_ = kBuffers - i;
      break;
    }
    queue_.push_back(i);
  }
  // The sequencer first waits out the first event's delta before dispatching it.
  if (!queue_.empty()) ticksToNext_ = buffers_[static_cast<std::size_t>(queue_.front())].Delta(0);
  return true;
}

void TMidiM::Play(TObj* part, std::shared_ptr<const std::vector<std::uint8_t>> source) {
  source_ = std::move(source);
  if (!streamOpen_) OpenStream();
  // Nothing starts while already playing or when no stream could be opened.
  if (Playing || !streamOpen_) return;
  PlayingPart = part;
  TimerEnabled = true;
  // The setup is kept until Stop clears buffersSetUp_; a failed setup stops everything.
  if (!buffersSetUp_) buffersSetUp_ = SetupBuffers();
  if (!buffersSetUp_) {
    Playing = false;
    Stop();
    return;
  }
  // A file that already ended while the buffers were filled keeps LastBuffers, so it finishes once
  // those buffers have played.
  if (State != TCallbackState::LastBuffers) State = TCallbackState::Normal;
  Playing = true;
  if (WaveM) {
    if (!WaveM->DeviceOpen()) WaveM->OpenOutput(true);
    WaveM->Synth = this;
    // Rendering begins with the block after the last one the mixer has played.
    nextBlock_ = WaveM->PlayedBlocks + 1;
  }
}

void TMidiM::Stop() {
  TimerEnabled = false;
  PlayingPart = nullptr;
  // On a closed stream only the timer and the part are dropped; otherwise the next Play opens the
  // stream again and sets up the buffers from the file's start.
  if (!streamOpen_) return;
  // The stream stops at once; every voice ends.
  if (synth_) synth_->Reset();
  ResetPlayer();
  buffersSetUp_ = false;
  State = TCallbackState::Normal;
  Paused = false;
  Playing = false;
  streamOpen_ = false;
}

void TMidiM::PauseOutput(bool on) {
  if (!streamOpen_) return;
  // On resume nextBlock_ moves past what played during the pause, so rendering continues at the
  // current play position.
  if (!on && Paused && Playing && WaveM) nextBlock_ = WaveM->PlayedBlocks + 1;
  Paused = on;
}

void TMidiM::SetTempo(int percent) {
  const int run = RunSpeed();
  // Run speed 200 with percent 150 gives 300; at run speeds up to 100 the percent is used as it
  // is. The cap of 2^30 keeps the product within int.
  const int effective = run > 100 ? static_cast<int>(std::min<std::int64_t>(std::int64_t{percent} * run / 100, 1 << 30)) : percent;
  // The percentage itself is kept: the run speed is applied again by
  // ApplyTempo, never twice.
  LastTempoAsked = percent;
  // Percentages under 2 are ignored, which keeps the divisor below at 2 or more.
  if (effective == TempoPercent || effective < 2) return;
  TempoPercent = effective;
  converter_.TempoPercent = effective;
  // Tempo events converted later use the new percentage; StreamTempo is rescaled at once from the
  // last file tempo, e.g. 500000 at 200 % gives 250000.
  if (streamOpen_)
    StreamTempo = static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(std::uint64_t{converter_.FileTempo} * 100 / static_cast<std::uint64_t>(effective), 1,
                                  kLargestTempo));
}

void TMidiM::ApplyTempo() { SetTempo(LastTempoAsked); }

void TMidiM::SetVolume(int left, int right) {
  RequestedLeft = left;
  RequestedRight = right;
  // The request is kept even on a closed stream; -1 means none asked. Left 4096 at main volume 50
  // gives 2048, times 65535 / 4096 a line gain of 32767.
  if (left == -1 || !streamOpen_) return;
  left = std::clamp(left, 0, kUnit);
  right = std::clamp(right, 0, kUnit);
  const int percent = BoardHost().MainVolume();
  if (percent != -1) {
    left = left * percent / 100;
    right = right * percent / 100;
  }
  const int appliedLeft = left * reference_ / kUnit;
  const int appliedRight = right * reference_ / kUnit;
  // The line gains are written only when they change.
  if (appliedLeft != appliedLeft_ || appliedRight != appliedRight_) {
    LineLeft = appliedLeft;
    LineRight = appliedRight;
    appliedLeft_ = appliedLeft;
    appliedRight_ = appliedRight;
  }
}

void TMidiM::CloseStream() {
  PauseOutput(true);
  Stop();
  ProcessMessagesGuarded();
}

void TMidiM::MidiModuleTimerTimer() {
  if (!TimerEnabled || !Playing || !PlayingPart) return;
  const TObj& part = *PlayingPart;
  // A pan of 100 at opacity 255 gives 4096 on each side; pan 200 gives right 8192, which SetVolume
  // clamps to 4096, and left 0.
  SetTempo(TWaveData::SpeedOfAngle(part.Angle) * 100 / kUnit);
  const int pan = TSoundObjData::PanOf(part);
  const int opacity = std::clamp(part.Alpha, 0, 255);
  const int right = pan * opacity * kUnit / 25500;
  const int left = (200 - pan) * opacity * kUnit / 25500;
  if (left != RequestedLeft || right != RequestedRight) SetVolume(left, right);
  // The synthesizer renders in the mixer run: it must come while the main
  // loop waits (a modal dialog).
  if (WaveM) WaveM->WaveTimerTimer();
}

double TMidiM::SamplesPerTick() const {
  const int division = converter_.Division;
  // SMF time division with bit 15 set: the high byte holds negative frames per second, the low
  // byte ticks per frame, and tempo plays no part. E.g. 25 frames of 40 ticks is 1000 ticks a
  // second, 44.1 samples a tick.
  if (division & 0x8000) {
    const int ticksPerSecond = (256 - (division >> 8)) * (division & 0xFF);
    return 44100.0 / std::max(1, ticksPerSecond);
  }
  // Division 480 at 500000 µs per quarter note gives 500000 * 44100 / 1e6 / 480 = 45.9375 samples
  // a tick.
  return static_cast<double>(StreamTempo) * 44100.0 / 1e6 / std::max(1, division);
}

void TMidiM::Dispatch(std::uint32_t word) {
  // Tempo events only change StreamTempo, which SamplesPerTick reads, so later deltas play at the
  // new tempo; a tempo of 0 is ignored.
  if (word >> 24 == TMidiBuffer::kTempoEvent) {
    if ((word & kLargestTempo) != 0) StreamTempo = word & kLargestTempo;
  } else if (synth_) {
    synth_->Send(word & 0xFFFFFF);
  }
}

void TMidiM::BufferDone(int index) {
  // returned_ counts buffers out of the queue. In Normal the buffer is converted and queued again
  // and the count taken back; stopPending_ makes RenderBlock stop and RenderAhead call Stop.
  ++returned_;
  switch (State) {
    case TCallbackState::LastBuffers:
      if (returned_ >= kBuffers) {
        State = TCallbackState::Finished;
        stopPending_ = true;
      }
      return;
    case TCallbackState::Stopping:
      if (returned_ > kBuffers - 1) State = TCallbackState::Finished;
      return;
    case TCallbackState::Finished: return;
    case TCallbackState::Normal: break;
  }
  TMidiBuffer& buffer = buffers_[static_cast<std::size_t>(index)];
  buffer.Reset();
  const TMidiConvert result = converter_.Convert(false, buffer);
  if (result == TMidiConvert::EndOfFile) {
    State = TCallbackState::LastBuffers;
    if (returned_ >= kBuffers) {
      State = TCallbackState::Finished;
      stopPending_ = true;
    }
    return;
  }
  // A conversion error stops playing without changing State.
  if (result == TMidiConvert::Error) {
    LastError = "MIDI StreamOut";
    stopPending_ = true;
    return;
  }
  queue_.push_back(index);
  --returned_;
}

void TMidiM::RenderBlock(std::int16_t* samples) {
  // Each pass renders up to the next event or the block's end, or dispatches one event. At 45.9375
  // samples a tick, 10 ticks are due in 460 samples; with 300 left in the block, 300 are rendered,
  // about 6.53 ticks are taken off, and the rest waits for the next block.
  int done = 0;
  int events = 0;
  while (done < TWaveM::kBlockFrames && !stopPending_) {
    // Past the event limit the remaining events wait for the next block.
    if (queue_.empty() || events >= kMostEventsPerBlock) break;
    const int index = queue_.front();
    const TMidiBuffer& buffer = buffers_[static_cast<std::size_t>(index)];
    if (eventIndex_ >= buffer.EventCount()) {
      queue_.pop_front();
      eventIndex_ = 0;
      BufferDone(index);
      if (!queue_.empty()) ticksToNext_ = buffers_[static_cast<std::size_t>(queue_.front())].Delta(0);
      continue;
    }
    const double perTick = SamplesPerTick();
    // The 1e-6 keeps a rounding remainder from adding a sample of delay; the cap of 1e9 keeps the
    // cast within int.
    const double due = std::ceil(ticksToNext_ * perTick - 1e-6);
    const int toEvent = due <= 0 ? 0 : static_cast<int>(std::min(due, 1e9));
    const int n = std::min(TWaveM::kBlockFrames - done, toEvent);
    if (n > 0) {
      if (synth_) synth_->Render(samples + 2 * done, n);
      done += n;
      ticksToNext_ = std::max(0.0, ticksToNext_ - n / perTick);
    }
    // A toEvent of 0 also lands here, so events at one tick dispatch back to back without
    // rendering.
    if (n == toEvent) {
      Dispatch(buffer.Word(eventIndex_));
      ++events;
      ++eventIndex_;
      // Deltas count from the previous event; after a buffer's last event 0 lets the next pass
      // retire the buffer and take the next buffer's first delta.
      ticksToNext_ = eventIndex_ < buffer.EventCount() ? buffer.Delta(eventIndex_) : 0;
    }
  }
  // After a stop, an empty queue or the event limit, the block is still filled with synthesizer
  // output so sounding voices go on.
  if (done < TWaveM::kBlockFrames && synth_) synth_->Render(samples + 2 * done, TWaveM::kBlockFrames - done);
}

void TMidiM::RenderAhead() {
  if (!Playing || Paused || !WaveM) return;
  if (nextBlock_ <= WaveM->PlayedBlocks) nextBlock_ = WaveM->PlayedBlocks + 1;
  std::array<std::int16_t, 2 * TWaveM::kBlockFrames> samples{};
  // Blocks up to the mixer's RenderLimit are rendered, each channel scaled by its line gain: 32767
  // about halves it.
  while (nextBlock_ <= WaveM->RenderLimit() && !stopPending_) {
    samples.fill(0);
    RenderBlock(samples.data());
    for (int i = 0; i < TWaveM::kBlockFrames; ++i) {
      samples[2 * i] = static_cast<std::int16_t>(samples[2 * i] * LineLeft / kLineFull);
      samples[2 * i + 1] = static_cast<std::int16_t>(samples[2 * i + 1] * LineRight / kLineFull);
    }
    WaveM->AddToBlock(nextBlock_, samples.data());
    ++nextBlock_;
  }
  // The end of a file that does not repeat: stopped here, after the
  // rendering.
  if (stopPending_) Stop();
}
