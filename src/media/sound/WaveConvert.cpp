// The conversions between sound streams, plain PCM and WAV files.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "media/sound/SoundCoding.h"
#include "media/sound/WaveData.h"
#include "media/sound/WaveM.h"
#include "platform/RiffWave.h"
#include "storage/VFile.h"

namespace {

constexpr std::int32_t kPiece = TVFile::kPiece;
// A sound stream is a 32-bit stream of its container.
constexpr std::int64_t kMostSampleBytes = std::numeric_limits<std::int32_t>::max() - TSoundHeader::kSize;

// Encodes the samples of a plain stream into its coding through the scratch
// stream, keeping the header but the marker.
template <class Encoder, class Sample>
void Compress(TVFile& stream, int bits) {
  TSoundHeader header;
  if (!header.Read(stream) || header.Format.BitsPerSample != bits || header.Format.Marker != 0 || !stream.Container)
    return;
  const std::int32_t size = stream.Size();
  const std::int32_t start = header.DataStart(size);
  // Only whole samples that the stream holds are coded: zeros made up for
  // missing ones would decode to a loud ramp.
  std::int64_t count = std::min<std::int64_t>(header.PcmBytes, size - start);
  count -= count % static_cast<std::int64_t>(sizeof(Sample));
  TVFile temp(stream.Container, "*TempWaveData");
  temp.Clear();
  TSoundHeader coded = header;
  coded.Format.Marker = 1;
  coded.ExtraLength = 0;
  coded.PcmBytes = static_cast<std::uint32_t>(count);
  coded.Write(temp);
  Encoder encoder(header.Format.Channels);
  std::vector<std::uint8_t> piece(kPiece);
  std::vector<std::uint8_t> out;
  for (std::int64_t done = 0; done < count;) {
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(count - done, kPiece));
    stream.Seek(static_cast<std::int32_t>(start + done));
    stream.Read(piece.data(), n);
    out.clear();
    for (std::int32_t i = 0; i + static_cast<std::int32_t>(sizeof(Sample)) <= n; i += sizeof(Sample)) {
      if constexpr (sizeof(Sample) == 2)
        encoder.Put(static_cast<std::int16_t>(piece[static_cast<std::size_t>(i)] | piece[static_cast<std::size_t>(i) + 1] << 8), out);
      else
        encoder.Put(piece[static_cast<std::size_t>(i)], out);
    }
    if (done + n >= count) {
      if constexpr (requires { encoder.Finish(out); }) encoder.Finish(out);
    }
    temp.Write(out.data(), static_cast<std::int32_t>(out.size()));
    done += n;
  }
  temp.CopyTo(stream);
  temp.Clear();
}

void WriteLe16(std::vector<std::uint8_t>& out, std::int32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

}  // namespace

void TWaveData::Compress16(TVFile& stream) { Compress<TDelta16Encoder, std::int16_t>(stream, 16); }

void TWaveData::Compress8(TVFile& stream) { Compress<TNibble8Encoder, std::uint8_t>(stream, 8); }

std::int64_t TWaveM::ImportWavFile(TVFile& sound, const std::string& fileName) {
  const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  TRiffWave wave;
  // Only PCM of one or two channels with a sane frame: the length is
  // worked out from the frame, not from the file's own byte rate.
  if (!FindRiffWaveInFile(fd, wave) || !wave.IsPlainPcm()) {
    close(fd);
    return -1;
  }
  const std::int64_t frameBytes = wave.BlockAlign();
  std::int64_t wanted = std::min<std::int64_t>(static_cast<std::int64_t>(wave.DataBytes), kMostSampleBytes);
  wanted -= wanted % frameBytes;
  if (wanted <= 0) {
    close(fd);
    return -1;
  }
  // The first 16 bytes of the fmt chunk (IsPlainPcm saw them), marker 0.
  std::uint8_t fmt[TWaveFormat::kSize] = {};
  std::copy_n(wave.Fmt.begin(), 16, fmt);
  TSoundHeader header;
  header.Format.Read(fmt);
  header.Format.AvgBytesPerSec = static_cast<std::uint32_t>(frameBytes) * wave.Rate();
  sound.Clear();
  header.Write(sound);
  std::vector<std::uint8_t> piece(kPiece);
  std::int64_t copied = 0;
  while (copied < wanted) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(wanted - copied, kPiece));
    const ssize_t got = pread(fd, piece.data(), n, static_cast<off_t>(wave.DataOffset + static_cast<std::uint64_t>(copied)));
    if (got <= 0) break;
    sound.Seek(static_cast<std::int32_t>(TSoundHeader::kSize + copied));
    sound.Write(piece.data(), static_cast<std::int32_t>(got));
    copied += got;
  }
  close(fd);
  // What was copied is what the stream holds, in whole frames.
  copied -= copied % frameBytes;
  sound.SetSize(static_cast<std::int32_t>(TSoundHeader::kSize + copied));
  header.PcmBytes = static_cast<std::uint32_t>(copied);
  header.Write(sound);
  if (header.Format.BitsPerSample == 8)
    TWaveData::Compress8(sound);
  else
    TWaveData::Compress16(sound);
  return copied * 1000 / (frameBytes * wave.Rate());
}

void TWaveM::StorePcm(const TWaveFormat& format, TVFile& source, TVFile& sound) {
  sound.Clear();
  TSoundHeader header;
  header.Format = format;
  header.Format.Marker = 0;
  const std::int32_t size = source.Size();
  const std::int32_t count = static_cast<std::int32_t>(std::min<std::int64_t>(size, kMostSampleBytes));
  header.PcmBytes = static_cast<std::uint32_t>(count);
  header.Write(sound);
  std::vector<std::uint8_t> piece(kPiece);
  for (std::int32_t done = 0; done < count;) {
    const std::int32_t n = std::min(count - done, kPiece);
    source.Seek(done);
    source.Read(piece.data(), n);
    sound.Seek(TSoundHeader::kSize + done);
    sound.Write(piece.data(), n);
    done += n;
  }
  if (header.Format.BitsPerSample == 8)
    TWaveData::Compress8(sound);
  else
    TWaveData::Compress16(sound);
}

void TWaveM::DecodeToPcm(TWaveFormat& format, TVFile& sound, TVFile& pcm) {
  TSoundHeader header;
  header.Read(sound);
  format = header.Format;
  pcm.Clear();
  const std::int32_t size = sound.Size();
  const std::int32_t start = header.DataStart(size);
  const std::int64_t data = size - start;
  const TWaveFormat& f = header.Format;
  if (f.Channels != 1 && f.Channels != 2) {
    // No samples to hand out: an empty mono sound of the rate.
    format.Channels = 1;
    format.BitsPerSample = 16;
    format.Marker = 0;
    format.BlockAlign = 2;
    format.AvgBytesPerSec = 2 * format.SamplesPerSec;
    return;
  }
  std::vector<std::uint8_t> out;
  auto flush = [&](bool last) {
    if (out.size() >= static_cast<std::size_t>(kPiece) || (last && !out.empty())) {
      pcm.Write(out.data(), static_cast<std::int32_t>(out.size()));
      out.clear();
    }
  };
  pcm.Seek(0);
  if ((f.BitsPerSample == 8 || f.BitsPerSample == 16) && (f.Marker != 0 || f.BitsPerSample == 8)) {
    // At most the samples the stream's bytes can code: a damaged length
    // does not make up hours of silence.
    const bool sixteen = f.BitsPerSample == 16;
    const std::int64_t most = f.Marker != 0 ? (sixteen ? data : 2 * data) : data;
    const std::int64_t samples = std::min<std::int64_t>(sixteen ? header.PcmBytes / 2 : header.PcmBytes, most);
    TSampleReader frames;
    frames.Bind(&sound, f, start);
    std::int32_t left = 0, right = 0;
    for (std::int64_t i = 0; i < samples; i += f.Channels) {
      frames.NextFrame(left, right);
      const bool both = f.Channels == 2 && i + 1 < samples;
      if (sixteen) {
        WriteLe16(out, left);
        if (both) WriteLe16(out, right);
      } else {
        out.push_back(static_cast<std::uint8_t>(left / 256 + 128));
        if (both) out.push_back(static_cast<std::uint8_t>(right / 256 + 128));
      }
      flush(false);
    }
    flush(true);
    return;
  }
  // Plain samples: 16 bits as they are, wider ones as their two high bytes.
  const int width = f.BitsPerSample / 8;
  if (width < 2) return;
  const std::int64_t count = std::min<std::int64_t>(header.PcmBytes, data) / width * width;
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(kPiece / width * width));
  for (std::int64_t done = 0; done < count;) {
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(count - done, static_cast<std::int64_t>(piece.size())));
    sound.Seek(static_cast<std::int32_t>(start + done));
    sound.Read(piece.data(), n);
    for (std::int32_t i = 0; i + width <= n; i += width) {
      out.push_back(piece[static_cast<std::size_t>(i + width - 2)]);
      out.push_back(piece[static_cast<std::size_t>(i + width - 1)]);
    }
    flush(false);
    done += n;
  }
  flush(true);
  format.BitsPerSample = 16;
  format.Marker = 0;
  format.BlockAlign = static_cast<std::uint16_t>(2 * f.Channels);
  format.AvgBytesPerSec = format.BlockAlign * format.SamplesPerSec;
}
