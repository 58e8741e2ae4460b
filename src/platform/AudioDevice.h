#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The machine's sound output and input. The desktop library installs the
// device's own implementations; where no device exists (test machines,
// programs without a desktop) a null output stands in that takes bytes at
// the pace of the program's clock, and no input opens. Everything runs on
// the user-interface thread, except that a device's output may take its
// bytes on a thread of its own (TAudioPull).

// Linear PCM: 8-bit samples are unsigned, 16-bit ones signed; with two
// channels a frame is the left sample followed by the right one.
struct TAudioFormat {
  int Rate = 44100;
  int Channels = 2;
  int Bits = 16;

  int FrameBytes() const { return Channels * Bits / 8; }
  // Rates, channels and widths a device can be asked for.
  bool IsPlayable() const { return Rate > 0 && Rate <= 384000 && (Channels == 1 || Channels == 2) && (Bits == 8 || Bits == 16); }
  bool operator==(const TAudioFormat&) const = default;
};

// Where an output takes the bytes it plays. A device's output calls Pull on
// its own thread, as a sound card reads its buffer: a source shares with
// the user-interface thread only bytes it reads under a lock that every
// write into them holds too.
class TAudioPull {
 public:
  virtual ~TAudioPull() = default;
  // Fills count bytes, which the output plays next.
  virtual void Pull(std::uint8_t* data, std::size_t count) = 0;
};

// One opened output. It takes bytes from its source as it plays them; the
// play position is what it has taken, never a wall clock. Its operations
// are called on the user-interface thread.
class TAudioOutput {
 public:
  virtual ~TAudioOutput() = default;
  // Starts taking bytes from source, which outlives the output. False when
  // the device refused.
  virtual bool Start(TAudioPull& source) = 0;
  // A suspended output takes nothing until it is resumed.
  virtual void Suspend(bool on) = 0;
  // Bytes taken since the start.
  virtual std::uint64_t BytesTaken() = 0;
};

// Stands in for a device on machines without one: takes as many bytes as
// the program's clock says have played since the start, each time it is
// asked for its position. With Keep set it keeps them, for tests to listen
// to; it never keeps more than KeepLimit bytes.
class TNullAudioOutput : public TAudioOutput {
 public:
  explicit TNullAudioOutput(const TAudioFormat& format);
  bool Start(TAudioPull& source) override;
  void Suspend(bool on) override;
  std::uint64_t BytesTaken() override;

  const TAudioFormat Format;
  bool Keep = false;
  std::size_t KeepLimit = 64u << 20;
  std::vector<std::uint8_t> Kept;

 protected:
  // Bytes taken from the source, handed on to what keeps them.
  virtual void Took(const std::uint8_t* data, std::size_t count);

 private:
  TAudioPull* source_ = nullptr;
  bool suspended_ = false;
  std::int64_t lastClock_ = 0;
  // Bytes due but not yet a whole frame.
  std::uint64_t dueMicroBytes_ = 0;
  std::uint64_t taken_ = 0;
  std::vector<std::uint8_t> buffer_;
};

// The null output writing what it takes into a WAV file, for trials on
// machines without a sound device (TARMOLA_SOUND_FILE). The file's sizes
// are kept right after every write, so that it can be read while the
// program runs.
class TFileAudioOutput final : public TNullAudioOutput {
 public:
  TFileAudioOutput(const TAudioFormat& format, const std::string& path);
  ~TFileAudioOutput() override;
  bool Start(TAudioPull& source) override;

 private:
  void Took(const std::uint8_t* data, std::size_t count) override;
  std::string path_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
};

// Makes an output of a format: the device's, the null output when the
// machine has none, or none when the device would not open.
using TAudioOutputFactory = std::function<std::unique_ptr<TAudioOutput>(const TAudioFormat&)>;
// Installs a factory (empty: the null output); answers the previous one.
TAudioOutputFactory SetAudioOutputFactory(TAudioOutputFactory factory);
// An output of that format. With TARMOLA_SOUND_FILE set, the file output
// writes that file (later outputs of the process write "NAME-1.wav", …).
std::unique_ptr<TAudioOutput> OpenAudioOutput(const TAudioFormat& format);

// The ring of 128 buffers of 2048 bytes that an input captures into, in
// order; a buffer is handed out once full and used again only after it has
// been released. Captured bytes that find all 128 buffers waiting are
// dropped, never written over a waiting buffer.
class TAudioInputRing {
 public:
  static constexpr int kBuffers = 128;
  static constexpr int kBufferBytes = 2048;

  TAudioInputRing();

  // The oldest full buffer not yet released; empty while none waits.
  std::span<const std::uint8_t> NextBuffer() const;
  void ReleaseBuffer();
  // Appends captured bytes.
  void Feed(const std::uint8_t* data, std::size_t count);

  std::uint64_t FedBytes = 0;
  std::uint64_t DroppedBytes = 0;

 private:
  std::vector<std::uint8_t> ring_;
  int take_ = 0;     // next buffer to hand out
  int waiting_ = 0;  // full buffers from take_ on
  int filled_ = 0;   // bytes in the buffer being filled, (take_ + waiting_) % kBuffers
};

// One opened input: what it captures comes out in buffers of a ring
// (TAudioInputRing).
class TAudioInput {
 public:
  static constexpr int kBuffers = TAudioInputRing::kBuffers;
  static constexpr int kBufferBytes = TAudioInputRing::kBufferBytes;

  virtual ~TAudioInput() = default;

  virtual TAudioFormat Format() const = 0;
  // Takes what the device captured since the last call into the ring.
  virtual void Poll() = 0;
  // The oldest full buffer not yet released; empty while none waits.
  virtual std::span<const std::uint8_t> NextBuffer() const = 0;
  virtual void ReleaseBuffer() = 0;
  // Bytes captured since the start that the ring took (none it dropped).
  virtual std::uint64_t KeptBytes() const = 0;
};

// An input over a ring of its own: what an input adds is Poll, which feeds
// the ring.
class TRingAudioInput : public TAudioInput {
 public:
  explicit TRingAudioInput(const TAudioFormat& format) : format_(format) {}
  TRingAudioInput(const TRingAudioInput&) = delete;
  TRingAudioInput& operator=(const TRingAudioInput&) = delete;

  TAudioFormat Format() const final { return format_; }
  std::span<const std::uint8_t> NextBuffer() const final { return Ring.NextBuffer(); }
  void ReleaseBuffer() final { Ring.ReleaseBuffer(); }
  std::uint64_t KeptBytes() const final { return Ring.FedBytes - Ring.DroppedBytes; }

 protected:
  TAudioInputRing Ring;

 private:
  const TAudioFormat format_;
};

// A file input for trials on machines without a microphone
// (TARMOLA_SOUND_INPUT=in.wav): the file's samples are captured at the pace
// of the program's clock, over and over.
class TFileAudioInput final : public TRingAudioInput {
 public:
  TFileAudioInput(const TAudioFormat& format, std::vector<std::uint8_t> samples);
  void Poll() override;

 private:
  std::vector<std::uint8_t> samples_;
  std::size_t next_ = 0;
  std::int64_t lastClock_ = 0;
  std::uint64_t dueMicroBytes_ = 0;
};

// Makes an input of a format, or none when the machine has no device or it
// would not open.
using TAudioInputFactory = std::function<std::unique_ptr<TAudioInput>(const TAudioFormat&)>;
// Installs a factory (empty: no input device); answers the previous one.
TAudioInputFactory SetAudioInputFactory(TAudioInputFactory factory);
// With TARMOLA_SOUND_INPUT set, a file input of that WAV file, which must
// hold PCM of the format asked for.
std::unique_ptr<TAudioInput> OpenAudioInput(const TAudioFormat& format);

// Starts the desktop's volume program on its recording (or playback) page;
// false when none could be started.
bool StartMixerProgram(bool recording);
