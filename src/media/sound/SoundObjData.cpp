/*
 * Ties a sound part's page and attributes to a TWaveData player over the part's stream, and keeps
 * that stream's header consistent with its samples. Page changes and UpdatePlayback create the
 * player lazily, refresh it from the part, and replay from frame 0 whenever Restart is set. Stop
 * and OnPlayerFreed drop the player and set Restart again. Reload and ImportWaveFile reopen or
 * rewrite the stream. CheckStreamHeader recounts the sample bytes the stream really holds and
 * moves samples up past any extra header bytes.
 */
#include "media/sound/SoundObjData.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "media/sound/MediaIcon.h"
#include "media/sound/PartStream.h"
#include "media/sound/WaveData.h"
#include "media/sound/WaveM.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "script/PartAnimation.h"
#include "script/run/SimMain.h"
#include "storage/VFile.h"

namespace {

constexpr int kSoundIcon = 9;
// A looping part stays just below the next page.
constexpr double kStayOnPage = 0.9999999999;

// Media counts as suspended only when a SimMainF exists and asks for it.
bool MediaSuspended() { return SimMainF && SimMainF->SuspendMedia; }

// Samples whose codes lie wholly inside the count bytes of a coded stream
// from its data start.
std::int64_t CountCodedSamples(TVFile& stream, std::int32_t start, std::int64_t count, bool sixteen) {
  // A 16-bit code is one byte, or two when the first is 0xC0 or above. An 8-bit code is one
  // nibble, or three when the first is 8. owed carries across pieces, so a code split at a piece
  // boundary counts once, and a code cut off at the end counts not at all. For example, 16-bit
  // bytes 12 C5 34 give 2 samples, and 8-bit bytes 18 23 (nibbles 1,8,2,3) give 2.
  std::vector<std::uint8_t> piece(TVFile::kPiece);
  std::int64_t samples = 0;
  int owed = 0;  // bytes (16 bits) or nibbles (8 bits) the current code still needs
  for (std::int64_t done = 0; done < count;) {
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(count - done, TVFile::kPiece));
    stream.Seek(static_cast<std::int32_t>(start + done));
    stream.Read(piece.data(), n);
    for (std::int32_t i = 0; i < n; ++i) {
      const std::uint8_t b = piece[static_cast<std::size_t>(i)];
      if (sixteen) {
        if (owed > 0) {
          --owed;
          ++samples;
        } else if (b >= 0xC0) {
          owed = 1;
        } else {
          ++samples;
        }
        continue;
      }
      for (int nibble : {b >> 4, b & 0xF}) {
        if (owed > 0) {
          if (--owed == 0) ++samples;
        } else if (nibble == 8) {
          owed = 2;
        } else {
          ++samples;
        }
      }
    }
    done += n;
  }
  return samples;
}

}  // namespace

TSoundObjData::TSoundObjData(TObj* part) : Part(part) { ReopenStreams(); }

// File is declared after Player, so it would be destroyed first. Resetting here lets the player
// stop while its stream still exists.
TSoundObjData::~TSoundObjData() { Player.reset(); }

void TSoundObjData::Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  PaintMediaIcon(*Part, kSoundIcon, true, target, clip, transform, opacity);
}

void TSoundObjData::ReopenStreams() {
  ReopenPartStream(*Part, File, Player != nullptr);
  // The player follows the reopened stream, which may be null.
  if (Player) Player->SetStream(File.get());
}

int TSoundObjData::PanOf(const TObj& part) {
  // A part without a Root is centred. A NaN scale y is not negative, so it is centred too.
  if (!(part.ScaleY < 0) || !part.Root) return 100;
  double x = 0, y = 0;
  part.TransformToAncestor(part.Root, &x, &y, 1);
  // With a Root width of 399: x = 100 gives 200*100/400 + 100 = 150, and x = -200 gives 0. Results
  // beyond 0..200 are clamped, and a non-finite result is centred.
  const double pan = std::trunc(200 * x / (part.Root->Width + 1) + 100);
  return std::isfinite(pan) ? static_cast<int>(std::clamp(pan, 0.0, 200.0)) : 100;
}

void TSoundObjData::UpdatePlayback() {
  if (MediaSuspended() || !File) return;
  if (Part->CurPage == 0) {
    // A sound that does not loop plays on to its end.
    if (Part->ScaleX < 0) Stop(true);
    return;
  }
  if (!Player) Player = std::make_unique<TWaveData>(File.get(), this);
  Player->UpdateFromPart();
  if (Restart) {
    // Stops and unmixes without freeing, so Player survives for the replay from frame 0.
    Player->Stop(false, true);
    Player->Play(0);
    Restart = false;
  }
}

void TSoundObjData::OnPageChange(TObj*) {
  if (Part->CurPage >= 1) {
    if (RunLive() && Part->ScaleX < 0) {
      PartAnimation().StopPartAnimation(Part, nullptr);
      // For example, page 1 becomes position 1.9999999999, still page 1.
      Part->SetPagePosition(Part->CurPage + kStayOnPage);
    }
    Restart = true;
    UpdatePlayback();
  } else if (Part->ScaleX < 0) {
    Stop(true);
  }
}

void TSoundObjData::Stop(bool unmix) {
  if (Player) {
    Player->Stop(false, unmix);
    Player.reset();
  }
  Restart = true;
}

void TSoundObjData::StopIfNotKept(bool unmix) {
  const TObj* holder = Part->Parent;
  if (holder && holder->Kind == kKindRecord) holder = holder->Parent;
  // A record-kind parent is skipped to its own parent. A looping sound is never kept.
  const bool kept = !(Part->ScaleX < 0) && (Part->AnimRunning || (holder && holder->AnimRunning));
  if (!kept) Stop(unmix);
}

int TSoundObjData::Reload(int mode) {
  if (mode == 0) {
    // Answers 2 and changes nothing when there is no player.
    if (!Player) return 2;
    Stop(true);
    return 1;
  }
  Stop(true);
  File.reset();
  ReopenStreams();
  // If reopening yields no stream, nothing plays, yet the answer is still 0.
  if (mode == 1 && File) {
    Player = std::make_unique<TWaveData>(File.get(), this);
    Player->UpdateFromPart();
    Player->Play(0);
    Restart = false;
  }
  return 0;
}

void TSoundObjData::OnPlayerFreed() {
  // This is called from TWaveData::Stop, whose object the reset destroys.
  Player.reset();
  Restart = true;
}

int TSoundObjData::GetFormatCode() {
  TPFile* container = Part->GetPFile();
  if (!container) return 0;
  // Reads from its own stream on the part's path, not from File, and only its first 18 bytes.
  TVFile fresh(container, Part->GetPath() + "!0");
  std::uint8_t bytes[TWaveFormat::kSize];
  if (fresh.Size() < TWaveFormat::kSize || fresh.Read(bytes, TWaveFormat::kSize) != TWaveFormat::kSize) return 0;
  TWaveFormat format;
  format.Read(bytes);
  return FormatCode(format);
}

// For example, code 0x2200AC44 gives 2 channels, 16 bits and 44100 Hz, so BlockAlign is 4 and
// AvgBytesPerSec is 176400. A channel field of 3 keeps the default of 1.
TWaveFormat TSoundObjData::MakeWaveFormat(int code) {
  TWaveFormat format;
  if (code != 0) {
    const std::uint32_t c = static_cast<std::uint32_t>(code);
    const std::uint32_t channels = (c >> 28) & 0xF;
    const std::uint32_t bytes = (c >> 24) & 0xF;
    if (channels == 1 || channels == 2) format.Channels = static_cast<std::uint16_t>(channels);
    if (bytes == 1 || bytes == 2) format.BitsPerSample = static_cast<std::uint16_t>(8 * bytes);
    // The rate is always taken from the low 24 bits, even when it is 0.
    format.SamplesPerSec = c & 0xFFFFFF;
    format.BlockAlign = static_cast<std::uint16_t>(format.Channels * format.BitsPerSample / 8);
    format.AvgBytesPerSec = format.BlockAlign * format.SamplesPerSec;
  }
  return format;
}

int TSoundObjData::ImportWaveFile(const std::string& fileName, int formatCode) {
  if (!File) return 0;
  // The stream is cleared next, so the player is stopped and dropped first.
  Stop(true);
  File->Clear();
  if (fileName.empty() || fileName == "0") {
    TSoundHeader header;
    header.Format = MakeWaveFormat(formatCode);
    // The empty sound is a lone 26-byte header with PcmBytes 0.
    header.Write(*File);
    return 0;
  }
  return TWaveM::ImportWavFile(*File, fileName) >= 0 ? 1 : 0;
}

void TSoundObjData::CheckStreamHeader(bool quick) {
  if (!File) return;
  TVFile& stream = *File;
  TSoundHeader header;
  // A stream shorter than 26 bytes is left as it is.
  if (!header.Read(stream)) {
    stream.Seek(0);
    return;
  }
  const std::int32_t size = stream.Size();
  // Widened to 64 bits so that 32 times the size cannot overflow. A quick check trusts any header
  // without extra bytes whose length stays below that bound.
  if (quick && header.ExtraLength == 0 && std::uint64_t{header.PcmBytes} < 32 * static_cast<std::uint64_t>(size)) {
    stream.Seek(0);
    return;
  }
  const std::int32_t start = header.DataStart(size);
  const std::int64_t data = size - start;
  const TWaveFormat& f = header.Format;
  // Any channel count other than 2 is counted as mono.
  const int channels = f.Channels == 2 ? 2 : 1;
  std::int64_t length = data;
  if (f.Marker != 0 && (f.BitsPerSample == 8 || f.BitsPerSample == 16)) {
    // Whole frames whose codes lie inside the stream.
    const bool sixteen = f.BitsPerSample == 16;
    const std::int64_t frames = CountCodedSamples(stream, start, data, sixteen) / channels;
    // For example, 5 coded 16-bit stereo samples make 2 whole frames, so 8 bytes.
    length = frames * channels * (sixteen ? 2 : 1);
  }
  if (header.ExtraLength == 0 && length == header.PcmBytes) {
    stream.Seek(0);
    return;
  }
  if (start != TSoundHeader::kSize) {
    // The samples move up to where a header without extra bytes ends.
    TVFile temp(stream.Container, "*TempWaveData");
    temp.Clear();
    std::vector<std::uint8_t> piece(TVFile::kPiece);
    // These zero bytes hold the header's place; the header is written over them below.
    temp.Write(piece.data(), TSoundHeader::kSize);
    for (std::int64_t done = 0; done < data;) {
      const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(data - done, TVFile::kPiece));
      stream.Seek(static_cast<std::int32_t>(start + done));
      stream.Read(piece.data(), n);
      temp.Write(piece.data(), n);
      done += n;
    }
    temp.CopyTo(stream);
    temp.Clear();
  }
  header.ExtraLength = 0;
  header.PcmBytes = static_cast<std::uint32_t>(length);
  header.Write(stream);
  // The position is left at 0 on every path.
  stream.Seek(0);
}
