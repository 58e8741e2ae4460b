/*
 * Serves the read-only AVI streams from one shared description: Info and ReadFormat lay out
 * little-endian records (stream information, bitmap header, wave format) from it, and Read checks
 * the range and buffer size before asking the description's frame source for the data. No data is
 * held, so every call reflects the description as it stands at that moment.
 */
#include "media/export/AviStreams.h"

#include <cstring>
#include <string_view>

namespace {

// Little-endian: low byte first.
void Put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void Put32(std::uint8_t* at, std::uint32_t value) {
  Put16(at, value & 0xFFFF);
  Put16(at + 2, value >> 16);
}

// Copies exactly four bytes; callers pass four-character codes.
void PutCode(std::uint8_t* at, std::string_view code) { std::memcpy(at, code.data(), 4); }

// Offsets in the stream information record.
constexpr int kInfoType = 0, kInfoHandler = 4, kInfoScale = 20, kInfoRate = 24, kInfoLength = 32,
              kInfoBufferSize = 40, kInfoSampleSize = 48, kInfoFrame = 52, kInfoName = 76;
// 140 - 76 = 64 bytes, room for 32 UTF-16 units; the loop's bound keeps at most 31 letters so the
// last unit stays the terminator.
constexpr int kInfoNameBytes = TAviStream::kInfoBytes - kInfoName;

void PutName(std::uint8_t* at, std::string_view name) {
  // ASCII names, so one UTF-16 unit a letter; the terminator stays 0.
  for (std::size_t i = 0; i < name.size() && 2 * (i + 1) < kInfoNameBytes; ++i)
    Put16(at + 2 * i, static_cast<std::uint8_t>(name[i]));
}

constexpr std::uint32_t kWavePcm = 1;

}  // namespace

// A width of 101 needs 303 bytes, padded to 304 for each row.
std::int64_t TAviStreamDesc::FrameBytes() const {
  return std::int64_t{Height} * ((std::int64_t{Width} * 3 + 3) & ~std::int64_t{3});
}

TAviResult TAviStream::Info(std::uint8_t* info, std::int32_t size) const {
  if (!info || size < kInfoBytes) return TAviResult::BufferTooSmall;
  // Zeroing the whole buffer leaves every field not written below at 0.
  std::memset(info, 0, static_cast<std::size_t>(size));
  PutCode(info + kInfoType, Type());
  if (Kind == TAviStreamKind::Video) {
    PutCode(info + kInfoHandler, "Bris");
    Put32(info + kInfoScale, static_cast<std::uint32_t>(Desc.Scale));
    Put32(info + kInfoRate, static_cast<std::uint32_t>(Desc.Rate));
    Put32(info + kInfoLength, static_cast<std::uint32_t>(Desc.FrameCount));
    Put32(info + kInfoBufferSize, static_cast<std::uint32_t>(Desc.FrameBytes()));
    Put32(info + kInfoFrame + 8, static_cast<std::uint32_t>(Desc.Width));
    Put32(info + kInfoFrame + 12, static_cast<std::uint32_t>(Desc.Height));
    PutName(info + kInfoName, "Video Stream.");
  } else {
    PutCode(info + kInfoHandler, "WAVE");
    Put32(info + kInfoScale, 1);
    // Without audio the sound stream's rate, length, sample size and buffer size stay 0.
    if (Desc.AudioPresent) {
      Put32(info + kInfoRate, static_cast<std::uint32_t>(Desc.SamplesPerSecond));
      Put32(info + kInfoLength, static_cast<std::uint32_t>(Desc.SampleCount));
      Put32(info + kInfoSampleSize, static_cast<std::uint32_t>(Desc.BytesPerSample()));
      Put32(info + kInfoBufferSize, 32768);
    }
    PutName(info + kInfoName, "Audio Stream.");
  }
  return TAviResult::Ok;
}

std::int64_t TAviStream::FindSample(std::int64_t position, std::uint32_t flags) const {
  // Any search other than a format search returns the position unchanged, as every sample is a
  // key. A format search finds position 0, except searching forward from past 0, which answers -1.
  if ((flags & 0xF0) != static_cast<std::uint32_t>(TAviFind::Format)) return position;
  const bool next = (flags & 0x0F) == static_cast<std::uint32_t>(TAviFind::Next);
  return next && position > 0 ? -1 : 0;
}

TAviResult TAviStream::ReadFormat(std::int64_t, std::uint8_t* format, std::int32_t* size) const {
  const std::int32_t needed = Kind == TAviStreamKind::Video ? kBitmapHeaderBytes : kWaveFormatBytes;
  // With no buffer or a size of 0, only the needed length is reported.
  if (format && size && *size != 0) {
    if (*size < needed) return TAviResult::BufferTooSmall;
    if (Kind == TAviStreamKind::Video) {
      // Header: its length, width, positive height (bottom-up rows), 1 plane, 24 bits, compression
      // 0, image bytes, and 0 colours used.
      Put32(format, kBitmapHeaderBytes);
      Put32(format + 4, static_cast<std::uint32_t>(Desc.Width));
      Put32(format + 8, static_cast<std::uint32_t>(Desc.Height));
      Put16(format + 12, 1);
      Put16(format + 14, 24);
      Put32(format + 16, 0);
      Put32(format + 20, static_cast<std::uint32_t>(Desc.FrameBytes()));
      Put32(format + 32, 0);
    } else {
      // Zeroed first so the trailing extra-size field of the 18 bytes is 0.
      std::memset(format, 0, static_cast<std::size_t>(*size));
      const std::uint32_t align = static_cast<std::uint32_t>(Desc.BytesPerSample());
      Put16(format, kWavePcm);
      Put16(format + 2, static_cast<std::uint32_t>(Desc.Channels));
      Put32(format + 4, static_cast<std::uint32_t>(Desc.SamplesPerSecond));
      // Bytes per second are rate times block alignment: 44100 * 4 = 176400 for 16-bit stereo.
      Put32(format + 8, static_cast<std::uint32_t>(Desc.SamplesPerSecond) * align);
      Put16(format + 12, align);
      Put16(format + 14, static_cast<std::uint32_t>(Desc.BitsPerSample));
    }
  }
  if (size) *size = needed;
  return TAviResult::Ok;
}

TAviResult TAviStream::Read(std::int64_t start, std::int64_t samples, std::uint8_t* buffer, std::int64_t bufferSize,
                            std::int64_t* bytesRead, std::int64_t* samplesRead) const {
  if (Kind == TAviStreamKind::Video) {
    // For video `samples` is ignored: one frame is read and one sample reported.
    if (start < 0 || start >= Desc.FrameCount) return TAviResult::BadParam;
    const std::int64_t bytes = Desc.FrameBytes();
    // A null buffer or size 0 makes the call a size query that still reports the counts.
    if (buffer && bufferSize != 0) {
      if (bufferSize < bytes) return TAviResult::BufferTooSmall;
      // Without a source the buffer is left as it was and the call still answers Ok.
      if (Desc.Source) Desc.Source->ReadVideoFrame(start, buffer);
    }
    if (samplesRead) *samplesRead = 1;
    if (bytesRead) *bytesRead = bytes;
    return TAviResult::Ok;
  }
  // Only the start is checked against the sample count, not start plus `samples`.
  if (start < 0 || start >= Desc.SampleCount || samples < 0) return TAviResult::BadParam;
  // At 4 bytes a sample, 4410 samples need 17640 bytes.
  const std::int64_t bytes = samples * Desc.BytesPerSample();
  if (buffer && bufferSize != 0) {
    if (bufferSize < bytes) return TAviResult::BufferTooSmall;
    if (Desc.Source) Desc.Source->ReadAudioSamples(start, samples, buffer);
  }
  if (samplesRead) *samplesRead = samples;
  if (bytesRead) *bytesRead = bytes;
  return TAviResult::Ok;
}
