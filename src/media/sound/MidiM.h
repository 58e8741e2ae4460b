#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "media/sound/MidiFile.h"
#include "media/sound/WaveM.h"

class TMidiSynth;
class TObj;

// The MIDI player (`MidiM2`): plays one Standard MIDI File at a time. The
// file's tracks are converted, merged by time, into eight stream buffers of
// about 240 ms of music each, which a sequencer of its own plays on the
// General MIDI synthesizer; each buffer is converted anew once played.
// The synthesizer renders into the mixer's ring at most 8 blocks (93 ms)
// ahead of the play position, in the mixer run, so that a change of tempo
// is heard within about 100 ms. The part that plays steers tempo (its
// angle) and loudness (its opacity and place); the loudness sets the
// synthesizer line, a gain for each channel.
class TMidiM final : public TRingSource {
 public:
  enum class TCallbackState { Normal = 0, Stopping = 100, Finished = 200, LastBuffers = 300 };
  static constexpr int kBuffers = 8;

  TMidiM();
  ~TMidiM() override;
  TMidiM(const TMidiM&) = delete;
  TMidiM& operator=(const TMidiM&) = delete;

  // Plays the file from its start for the part; nothing while playing.
  void Play(TObj* part, std::shared_ptr<const std::vector<std::uint8_t>> source);
  // Stops playing and closes the stream.
  void Stop();
  void PauseOutput(bool on);
  // Tempo in per cent of the file's own (100); above run speed 100 the run
  // speed scales it too. Below 2 is ignored.
  void SetTempo(int percent);
  // After a change of the run speed.
  void ApplyTempo();
  // Loudness in 1/4096, scaled by the main volume.
  void SetVolume(int left, int right);
  // The board closes: everything stops and the messages waiting run once.
  void CloseStream();
  // Every 100 ms: tempo and loudness follow the playing part.
  void MidiModuleTimerTimer();
  void RenderAhead() override;

  bool IsPlaying() const { return Playing; }
  const std::vector<std::uint8_t>* Source() const { return source_.get(); }

  // The file repeats without end (set by the MIDI parts before playing).
  bool Loop = true;
  TObj* PlayingPart = nullptr;
  bool Playing = false;
  bool Paused = false;
  bool TimerEnabled = false;
  int TempoPercent = 100;
  int LastTempoAsked = 0;
  int RequestedLeft = -1;
  int RequestedRight = -1;
  // The synthesizer line, 0..65535 a channel; full until the first change.
  int LineLeft = 0xFFFF;
  int LineRight = 0xFFFF;
  std::string LastError;
  TCallbackState State = TCallbackState::Normal;
  // The stream's tempo: microseconds a quarter note.
  std::uint32_t StreamTempo = 500000;

 private:
  void OpenStream();
  bool SetupBuffers();
  // A played buffer came back: it is converted and queued again.
  void BufferDone(int index);
  void RenderBlock(std::int16_t* samples);
  void Dispatch(std::uint32_t word);
  double SamplesPerTick() const;
  void ResetPlayer();

  std::unique_ptr<TMidiSynth> synth_;
  std::shared_ptr<const std::vector<std::uint8_t>> source_;
  TMidiConverter converter_;
  std::array<TMidiBuffer, kBuffers> buffers_;
  // Buffer indexes in playing order.
  std::deque<int> queue_;
  int eventIndex_ = 0;
  double ticksToNext_ = 0;
  int returned_ = 0;
  bool streamOpen_ = false;
  bool buffersSetUp_ = false;
  bool stopPending_ = false;
  int appliedLeft_ = -1;
  int appliedRight_ = -1;
  int reference_ = 0xFFFF;
  // The next ring block to render, as an absolute block count.
  std::uint64_t nextBlock_ = 0;
};

extern TMidiM* MidiM2;

// The module, made by the first MIDI part that plays; freed with the
// program's media modules.
TMidiM& MidiModule();
void FreeMidiModule();
