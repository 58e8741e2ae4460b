#pragma once

#include <cstdint>

// The two streams the movie writer pulls from: neither holds data, each read
// asks the export for the frame or the samples due, which steps the board
// offline up to their time.

// The results the streams answer with (the AVI file library's values).
enum class TAviResult : std::uint32_t {
  Ok = 0,
  NoInterface = 0x80004002u,
  Unsupported = 0x80044065u,
  BadParam = 0x8004406Au,
  BufferTooSmall = 0x80044074u,
  UserAbort = 0x800440C6u,
};

enum class TAviStreamKind : std::uint8_t { Video, Audio };

// FindSample's search type (flags & 0xF0) and direction (flags & 0x0F).
enum class TAviFind : std::uint32_t { Next = 0x01, Prev = 0x04, Key = 0x10, Format = 0x40 };

// What the export delivers when a stream is read.
class TAviFrameSource {
 public:
  virtual ~TAviFrameSource() = default;
  // Frame `frame` of the current file as a bottom-up 24-bit picture.
  virtual void ReadVideoFrame(std::int64_t frame, std::uint8_t* buffer) = 0;
  // count samples (stereo 16-bit) from `first` of the current file.
  virtual void ReadAudioSamples(std::int64_t first, std::int64_t count, std::uint8_t* buffer) = 0;
};

// One description per export, shared by both streams; the writer puts each
// output file's lengths into it before the file is written.
struct TAviStreamDesc {
  std::int64_t FrameCount = 0;
  std::int32_t Scale = 1;
  std::int32_t Rate = 10;
  std::int32_t Width = 0, Height = 0;
  bool AudioPresent = false;
  std::int32_t SamplesPerSecond = 44100;
  std::int32_t Channels = 2;
  std::int32_t BitsPerSample = 16;
  std::int64_t SampleCount = 0;
  TAviFrameSource* Source = nullptr;

  // Bytes of one frame: rows of 3 bytes a pixel padded to 4.
  std::int64_t FrameBytes() const;
  std::int32_t BytesPerSample() const { return Channels * (BitsPerSample / 8); }
};

class TAviStream {
 public:
  static constexpr std::int32_t kInfoBytes = 140;
  static constexpr std::int32_t kBitmapHeaderBytes = 40;
  static constexpr std::int32_t kWaveFormatBytes = 18;

  TAviStream(TAviStreamKind kind, const TAviStreamDesc& desc) : Kind(kind), Desc(desc) {}

  TAviStreamKind Kind;
  // "vids" or "auds".
  const char* Type() const { return Kind == TAviStreamKind::Video ? "vids" : "auds"; }

  // Fills a stream information record of kInfoBytes: types, rates, length,
  // buffer size, frame rectangle and the UTF-16 name.
  TAviResult Info(std::uint8_t* info, std::int32_t size) const;
  // The only format is at position 0; every sample is a key sample.
  std::int64_t FindSample(std::int64_t position, std::uint32_t flags) const;
  // The picture's bitmap header or the sound's wave format; size is set to
  // its length also when no buffer is given.
  TAviResult ReadFormat(std::int64_t position, std::uint8_t* format, std::int32_t* size) const;
  // One frame from start, or `samples` samples from start.
  TAviResult Read(std::int64_t start, std::int64_t samples, std::uint8_t* buffer, std::int64_t bufferSize,
                  std::int64_t* bytesRead, std::int64_t* samplesRead) const;
  // The streams are read only.
  TAviResult SetFormat() const { return TAviResult::Unsupported; }
  TAviResult Write() const { return TAviResult::Unsupported; }
  TAviResult Delete() const { return TAviResult::Unsupported; }
  TAviResult ReadData() const { return TAviResult::Unsupported; }
  TAviResult WriteData() const { return TAviResult::Unsupported; }
  TAviResult SetInfo() const { return TAviResult::Unsupported; }

 private:
  const TAviStreamDesc& Desc;
};
