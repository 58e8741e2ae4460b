#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "media/sound/SoundStream.h"
#include "model/ObjRef.h"
#include "platform/AudioDevice.h"

class TObj;
class TVFile;

// One sound part made from the microphone and the milliseconds into its
// record part's recording at which it starts.
struct TSoundClip {
  TObjRef Sound;
  std::int32_t StartMs = 0;
};

// The microphone while record parts record: one input for the process, and
// a slot for each recording record part. Every buffer the input fills goes
// to every slot in use; a slot's sound collects in a scratch stream and
// becomes a sound part ("Sound", kind 10) under its record part when the
// recording ends, started at its moment by the record part's playback.
//
// Everything runs on the user-interface thread: the input is drained by
// Pump (from the input's own 100 ms timer and the operations below), never
// by a thread of its own. Work that keeps the event loop from turning (a
// paint, a save) loses nothing while the input's ring holds what came
// meanwhile: about a second and a half of CD-quality sound.
//
// One instance for the process (`RecSoundForRecF`, null while none exists).
class TRecSoundForRecF {
 public:
  static constexpr int kTimerMs = 100;

  TRecSoundForRecF();
  ~TRecSoundForRecF();
  TRecSoundForRecF(const TRecSoundForRecF&) = delete;
  TRecSoundForRecF& operator=(const TRecSoundForRecF&) = delete;

  // A record part begins to wait: the input opens when closed; with no
  // slot in use what it captured so far is dropped and capture resumes.
  void Prepare();
  // The part's recording starts now: it gets a slot. Nothing without an
  // input.
  void StartFor(TObj* recordPart);
  // The part's recording ends: its sound part gets the slot's sound and the
  // slot is freed. Answers the sound parts with their start times, in time
  // order, for the journal to start them.
  std::vector<TSoundClip> StopFor(TObj* recordPart);
  // After a recording ended: with no slot in use, the record button not
  // armed and no record part waiting to record, what the input captures
  // from now on is only measured.
  void RecordingEnded();
  // The record button's recording (its board record) begins: the input
  // opens, or opens again when the wanted format differs in sample width
  // or byte rate.
  void BeginButtonRecording(TObj* boardRecord);
  void EndButtonRecording();
  // Sound is asked for ("音声も記録する") and no input is open: tells the
  // user that the recording goes on without sound.
  void WarnWithoutInput() const;
  void ClearPeak() { Peak = 0; }
  // Takes what the input captured since the last time: only while a board
  // runs, never nested.
  void Pump();
  // The input's 100 ms timer: pumps.
  void RecSoundForRecTimerTimer();
  // Whether the timer has anything to take: an open input while a board
  // runs.
  bool TimerNeeded() const;
  // Processes what the input still holds and closes it.
  void CloseDevice();

  bool AnySlotInUse() const;
  // A slot, the armed record button or a waiting record part needs what
  // the input captures.
  bool SoundWanted() const;

  std::unique_ptr<TAudioInput> Device;
  TWaveFormat Format;
  bool TimerEnabled = false;
  // The largest level (highest minus lowest sample, in 8-bit steps) written
  // since it was cleared.
  int Peak = 0;
  // Captured buffers are measured but written nowhere.
  bool Ignore = false;
  TObjRef ButtonPart;

  struct TSlot {
    bool InUse = false;
    TObjRef RecordPart;
    std::vector<TSoundClip> Sounds;
    TObjRef Sound;
    std::unique_ptr<TVFile> Stream;
    // Bytes counted since the recording started; negative while the input
    // still hands out what it captured before.
    std::int64_t ByteCount = 0;
  };
  std::vector<TSlot> Slots;

 private:
  void OpenDevice();
  // Drains at most limit buffers of the input.
  void ProcessPending(int limit);
  void ProcessBuffer(std::span<const std::uint8_t> buffer);
  void AppendToSlot(std::size_t index, std::span<const std::uint8_t> buffer, int level);
  void FreeSlot(TSlot& slot);
  // The capture format the settings ask for.
  static TWaveFormat WantedFormat();

  bool Pumping = false;
  // Bytes taken out of the input since it opened.
  std::uint64_t TakenBytes = 0;
};

extern TRecSoundForRecF* RecSoundForRecF;
