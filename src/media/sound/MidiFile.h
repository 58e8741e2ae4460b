#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One buffer of the MIDI stream: up to 4096 bytes of 12-byte events
// (delta ticks since the previous event, stream id 0, event word). The
// event word is a short message (status | data1 << 8 | data2 << 16, type 0
// in the top byte) or a tempo (type 1 in the top byte, microseconds per
// quarter note below it).
struct TMidiBuffer {
  static constexpr int kBytes = 4096;
  static constexpr int kEventBytes = 12;
  static constexpr std::uint32_t kTempoEvent = 0x01;

  std::array<std::uint32_t, kBytes / 4> Words{};
  std::int32_t BytesWritten = 0;
  std::int64_t StartTick = 0;
  bool TimesUp = false;

  int EventCount() const { return BytesWritten / kEventBytes; }
  std::uint32_t Delta(int event) const { return Words[static_cast<std::size_t>(3 * event)]; }
  std::uint32_t Word(int event) const { return Words[static_cast<std::size_t>(3 * event + 2)]; }
  void Reset() { *this = TMidiBuffer{}; }
};

enum class TMidiConvert { Ok, EndOfFile, Error };

// Reads a Standard MIDI File held in memory and converts its tracks, merged
// by absolute tick (a tie keeps the order of the tracks), into stream
// buffers of about 240 ms of music each. Every count and length of the file
// is checked against its bytes; a track whose bytes run out ends there.
class TMidiConverter {
 public:
  // Binds to the file (which must outlive the converter); false when it is
  // no readable Standard MIDI File ("MThd" of at least 6 bytes, a time
  // division other than 0, as many "MTrk" chunks as it names).
  bool Open(const std::uint8_t* data, std::size_t size);
  // Fills the buffer with the next events (first: from the start). At the
  // end of the file a looping converter starts over at once, so that the
  // file repeats without a gap after its last event; one that does not loop
  // answers EndOfFile.
  TMidiConvert Convert(bool first, TMidiBuffer& buffer);

  bool Loop = true;
  // Tempo events converted from now on are scaled by 100 / TempoPercent.
  int TempoPercent = 100;
  // Microseconds per quarter note of the last tempo event converted; each
  // file starts at 500000 (120 beats a minute).
  std::uint32_t FileTempo = 500000;
  std::int64_t TicksPerBuffer = 0;
  int Format = 0;
  int TrackCount = 0;
  int Division = 0;

  // The ticks a tempo covers in about 240 ms.
  std::int64_t TicksIn240Ms(std::uint32_t tempo) const;

 private:
  struct TTrack {
    std::size_t Start = 0;
    std::size_t End = 0;
    std::size_t Pos = 0;
    bool Ended = false;
    std::uint8_t Running = 0;
    std::int64_t Tick = 0;
  };
  struct TEvent {
    std::int64_t Tick = 0;
    std::uint8_t Status = 0;
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0;
    std::uint8_t MetaType = 0;
    std::size_t DataPos = 0;
    std::size_t DataLength = 0;
    bool EndOfTrack = false;
  };
  bool ReadByte(TTrack& track, std::uint8_t& byte);
  bool ReadNumber(TTrack& track, std::uint32_t& value);
  // False on a damaged event; a track that runs out gives an end of track.
  bool ReadEvent(TTrack& track, TEvent& event);
  void RewindTracks();
  bool StartTrack(TTrack& track);
  // False when the buffer is full.
  bool AddEvent(const TEvent& event, TMidiBuffer& buffer);
  bool Write(TMidiBuffer& buffer, std::int64_t delta, std::uint32_t word);

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::vector<TTrack> tracks_;
  std::int64_t currentTick_ = 0;
  // Ticks of skipped events, carried to the next written one.
  std::int64_t skipped_ = 0;
  // The tick of the latest event of the pass: a pass of no length has
  // nothing to repeat.
  std::int64_t passTicks_ = 0;
  bool endOfTracks_ = false;
  bool error_ = false;
  bool waiting_ = false;
  TEvent waitingEvent_;
};
