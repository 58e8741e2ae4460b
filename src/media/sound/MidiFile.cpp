/*
 * Converts a standard MIDI file, held by pointer only so its bytes must outlive the converter,
 * into TMidiBuffer records. Open checks the header and finds each track chunk. Each Convert call
 * then merges the tracks by earliest tick and writes events as delta, zero and packed word until
 * about 240 ms of ticks have gone by or the buffer fills. An event that does not fit waits for the
 * next call. At the end of all tracks, Convert reports end of file or, with Loop, rewinds.
 */
#include "media/sound/MidiFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kDefaultTempo = 500000;
constexpr std::uint32_t kLargestTempo = 0xFFFFFF;

std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
int Be16(const std::uint8_t* p) { return p[0] << 8 | p[1]; }

bool IsSmpte(int division) { return (division & 0x8000) != 0; }

}  // namespace

std::int64_t TMidiConverter::TicksIn240Ms(std::uint32_t tempo) const {
  if (IsSmpte(Division)) {
    // The high byte holds minus the frame rate: division 0xE728 gives 25 frames of 40 ticks, so 25
    // * 40 * 240 / 1000 = 240 ticks. Metrical division 480 at tempo 500000 gives 480 * 240000 /
    // 500000 = 230 ticks.
    const int framesPerSecond = 256 - (Division >> 8);
    return std::int64_t{framesPerSecond} * (Division & 0xFF) * 240 / 1000;
  }
  return tempo == 0 ? 0 : std::int64_t{Division} * 240000 / tempo;
}

bool TMidiConverter::ReadByte(TTrack& track, std::uint8_t& byte) {
  if (track.Pos >= track.End) return false;
  byte = data_[track.Pos++];
  return true;
}

bool TMidiConverter::ReadNumber(TTrack& track, std::uint32_t& value) {
  // Seven bits come from each byte, high first: 0x81 0x00 gives 128. After four bytes the number
  // ends even if the continuation bit is still set.
  value = 0;
  // At most four bytes, as the file format has them.
  for (int i = 0; i < 4; ++i) {
    std::uint8_t b = 0;
    if (!ReadByte(track, b)) return false;
    value = value << 7 | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return true;
}

bool TMidiConverter::StartTrack(TTrack& track) {
  track.Pos = track.Start;
  track.Running = 0;
  track.Tick = 0;
  track.Ended = track.Start >= track.End;
  std::uint32_t delta = 0;
  // The first delta is read up front so that Tick always holds the time of the track's next event.
  // An empty or unreadable track starts out ended, and the function returns true either way.
  if (!track.Ended && ReadNumber(track, delta)) track.Tick = delta;
  else track.Ended = true;
  return true;
}

bool TMidiConverter::Open(const std::uint8_t* data, std::size_t size) {
  data_ = data;
  size_ = size;
  tracks_.clear();
  currentTick_ = 0;
  skipped_ = 0;
  endOfTracks_ = error_ = waiting_ = false;
  FileTempo = kDefaultTempo;
  if (!data || size < 14 || std::memcmp(data, "MThd", 4) != 0) return false;
  const std::uint32_t headerLength = Be32(data + 4);
  // The header length must leave its bytes inside the file, and size >= 14 ensures the three
  // header fields can be read.
  if (headerLength < 6 || headerLength > size - 8) return false;
  Format = Be16(data + 8);
  TrackCount = Be16(data + 10);
  Division = Be16(data + 12);
  if (Division == 0 || (IsSmpte(Division) && ((Division & 0xFF) == 0 || (Division >> 8) == 0x80))) return false;
  TicksPerBuffer = TicksIn240Ms(FileTempo);
  std::size_t at = 8 + std::size_t{headerLength};
  tracks_.reserve(static_cast<std::size_t>(TrackCount));
  for (int i = 0; i < TrackCount; ++i) {
    // Every chunk after the header must be a track; any other chunk fails the open. at never
    // exceeds size, so the unsigned subtraction cannot wrap.
    if (size - at < 8 || std::memcmp(data + at, "MTrk", 4) != 0) return false;
    const std::size_t length = Be32(data + at + 4);
    TTrack track;
    track.Start = at + 8;
    // A track longer than the file ends with it.
    track.End = track.Start + std::min(length, size - track.Start);
    StartTrack(track);
    tracks_.push_back(track);
    at = track.End;
  }
  return true;
}

void TMidiConverter::RewindTracks() {
  for (TTrack& track : tracks_) StartTrack(track);
}

bool TMidiConverter::ReadEvent(TTrack& track, TEvent& event) {
  event = {};
  event.Tick = track.Tick;
  std::uint8_t b = 0;
  auto ran_out = [&] {
    track.Ended = true;
    event.EndOfTrack = true;
    return true;
  };
  if (!ReadByte(track, b)) return ran_out();
  // A data byte where a status is expected reuses the last channel status (running status), and
  // the byte is the first data byte. Without an earlier status, the track is in error.
  if (b < 0x80) {
    if (!track.Running) return false;
    event.Status = track.Running;
    event.Data1 = b;
  } else if (b < 0xF0) {
    track.Running = b;
    event.Status = b;
    if (!ReadByte(track, event.Data1)) return ran_out();
  } else if (b == 0xF0 || b == 0xF7 || b == 0xFF) {
    event.Status = b;
    if (b == 0xFF && !ReadByte(track, event.MetaType)) return ran_out();
    std::uint32_t length = 0;
    // System and meta events keep only the position and length of their payload, which is skipped
    // over. A payload longer than the rest of the track ends the track rather than failing.
    if (!ReadNumber(track, length) || length > track.End - track.Pos) return ran_out();
    event.DataPos = track.Pos;
    event.DataLength = length;
    track.Pos += length;
    if (b == 0xFF && event.MetaType == 0x2F) return ran_out();
  } else {
    return false;
  }
  const int kind = event.Status & 0xF0;
  // Program change (0xC0) and channel pressure (0xD0) take one data byte; other channel messages
  // take two.
  if (event.Status < 0xF0 && kind != 0xC0 && kind != 0xD0 && !ReadByte(track, event.Data2)) return ran_out();
  std::uint32_t delta = 0;
  if (!ReadNumber(track, delta)) {
    // The event stands; the track ends after it.
    track.Ended = true;
    return true;
  }
  track.Tick += delta;
  return true;
}

bool TMidiConverter::Write(TMidiBuffer& buffer, std::int64_t delta, std::uint32_t word) {
  if (TMidiBuffer::kBytes - buffer.BytesWritten < TMidiBuffer::kEventBytes) return false;
  const std::size_t at = static_cast<std::size_t>(buffer.BytesWritten / 4);
  // The delta is clamped to 32 bits; the second word of each record is always zero.
  buffer.Words[at] = static_cast<std::uint32_t>(std::clamp<std::int64_t>(delta, 0, 0xFFFFFFFF));
  buffer.Words[at + 1] = 0;
  buffer.Words[at + 2] = word;
  buffer.BytesWritten += TMidiBuffer::kEventBytes;
  return true;
}

bool TMidiConverter::AddEvent(const TEvent& event, TMidiBuffer& buffer) {
  if (buffer.BytesWritten == 0) buffer.StartTick = currentTick_;
  // Once more ticks have passed than one buffer should cover, one more event is still accepted and
  // TimesUp is set. The following event is refused and TimesUp cleared, so it waits for the next
  // buffer.
  if (currentTick_ - buffer.StartTick > TicksPerBuffer) {
    if (buffer.TimesUp) {
      buffer.TimesUp = false;
      return false;
    }
    buffer.TimesUp = true;
  }
  // Events that write nothing, such as sysex or other meta events, pass their delta on through
  // skipped_, so the next written event still falls at the right time.
  const std::int64_t delta = skipped_ + std::max<std::int64_t>(0, event.Tick - currentTick_);
  bool written = false;
  if (event.Status < 0xF0) {
    if (!Write(buffer, delta, std::uint32_t{event.Status} | std::uint32_t{event.Data1} << 8 | std::uint32_t{event.Data2} << 16))
      return false;
    written = true;
  } else if (event.Status == 0xFF && event.MetaType == 0x51 && event.DataLength >= 3) {
    const std::uint8_t* p = data_ + event.DataPos;
    const std::uint32_t t = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    // A tempo of 0 would stand the music still.
    if (t != 0) {
      // The tempo is scaled by TempoPercent: 500000 at 200 percent becomes 250000. The result is
      // capped at 24 bits. FileTempo and TicksPerBuffer keep the unscaled value.
      const std::uint64_t scaled = std::uint64_t{t} * 100 / static_cast<std::uint64_t>(std::max(TempoPercent, 1));
      const std::uint32_t word = TMidiBuffer::kTempoEvent << 24 | static_cast<std::uint32_t>(std::min<std::uint64_t>(scaled, kLargestTempo));
      if (!Write(buffer, delta, word)) return false;
      FileTempo = t;
      TicksPerBuffer = TicksIn240Ms(t);
      written = true;
    }
  }
  skipped_ = written ? 0 : delta;
  currentTick_ = event.Tick;
  return true;
}

TMidiConvert TMidiConverter::Convert(bool first, TMidiBuffer& buffer) {
  buffer.BytesWritten = 0;
  if (first) {
    currentTick_ = 0;
    skipped_ = 0;
    passTicks_ = 0;
    endOfTracks_ = error_ = waiting_ = false;
  }
  if (error_) return TMidiConvert::Error;
  if (endOfTracks_) {
    // A pass that takes no time would repeat without end in no time.
    if (!Loop || passTicks_ == 0) return TMidiConvert::EndOfFile;
    RewindTracks();
    endOfTracks_ = false;
    currentTick_ = 0;
    skipped_ = 0;
    passTicks_ = 0;
  }
  if (waiting_) {
    waiting_ = false;
    // A held event goes first. If it still does not fit, the buffer is returned as it is and the
    // event keeps waiting. currentTick_ was not advanced for it, so its delta is unchanged.
    if (!waitingEvent_.EndOfTrack && !AddEvent(waitingEvent_, buffer)) {
      waiting_ = true;
      return TMidiConvert::Ok;
    }
  }
  for (;;) {
    TTrack* next = nullptr;
    for (TTrack& track : tracks_)
      if (!track.Ended && (!next || track.Tick < next->Tick)) next = &track;
    if (!next) {
      endOfTracks_ = true;
      return TMidiConvert::Ok;
    }
    TEvent event;
    if (!ReadEvent(*next, event)) {
      error_ = true;
      return TMidiConvert::Error;
    }
    if (event.EndOfTrack) continue;
    // passTicks_ records the latest tick reached in this pass, which decides whether looping is
    // allowed.
    passTicks_ = std::max(passTicks_, event.Tick);
    if (!AddEvent(event, buffer)) {
      waitingEvent_ = event;
      waiting_ = true;
      return TMidiConvert::Ok;
    }
  }
}
