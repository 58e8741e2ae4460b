#include "platform/AudioDevice.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/ClockSource.h"
#include "platform/LittleEndian.h"
#include "platform/RiffWave.h"
#include "platform/Shell.h"

namespace {

// The clock may be set back by a test or jump: a gap outside this is no
// playing time.
constexpr std::int64_t kLongestGapMs = 100000;
// The 12-byte RIFF header, 24-byte fmt chunk and 8-byte data header: samples start here.
constexpr std::size_t kWavHeaderBytes = 44;

// Function-local statics, built on first use.
TAudioOutputFactory& OutputFactory() {
  static TAudioOutputFactory factory;
  return factory;
}

TAudioInputFactory& InputFactory() {
  static TAudioInputFactory factory;
  return factory;
}

// Bytes that have played in the milliseconds since lastClock, at the
// format's rate, in whole frames; the part of a frame carries over.
std::uint64_t DueBytes(const TAudioFormat& format, std::int64_t& lastClock, std::uint64_t& dueMicroBytes) {
  const std::int64_t now = ReadSteadyClock();
  const std::int64_t elapsed = now - lastClock;
  lastClock = now;
  // The clock has still moved on, so a rejected gap is skipped, not counted at the next call.
  if (elapsed <= 0 || elapsed > kLongestGapMs) return 0;
  const std::uint64_t frameBytes = static_cast<std::uint64_t>(format.FrameBytes());
  // Held in thousandths of a byte. Example: 10 ms at 44100 Hz, stereo, 16-bit gives 10 x 44100 x 4
  // = 1764000, so 441 frames or 1764 bytes; 1 ms at 22050 Hz mono 8-bit carries 50 over.
  dueMicroBytes += static_cast<std::uint64_t>(elapsed) * static_cast<std::uint64_t>(format.Rate) * frameBytes;
  const std::uint64_t frames = dueMicroBytes / (1000 * frameBytes);
  dueMicroBytes -= frames * 1000 * frameBytes;
  return frames * frameBytes;
}

void WriteAll(int fd, const std::uint8_t* data, std::size_t count, off_t at) {
  while (count > 0) {
    // Positional writes leave the file offset alone; an error or zero write stops with the rest
    // unwritten.
    const ssize_t done = pwrite(fd, data, count, at);
    if (done <= 0) return;
    data += done;
    count -= static_cast<std::size_t>(done);
    at += done;
  }
}

std::vector<std::uint8_t> WavHeader(const TAudioFormat& format, std::uint64_t dataBytes) {
  // Clamped so the RIFF size, 36 + data, still fits 32 bits.
  const std::uint32_t data = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes, 0xFFFFFFFFu - 36));
  std::vector<std::uint8_t> h = {'R', 'I', 'F', 'F'};
  AppendLe32(h, 36 + data);
  h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // fmt chunk of 16 bytes, tag 1 (integer PCM), then channels, rate, bytes per second, bytes per
  // frame and bits.
  AppendLe32(h, 16);
  AppendLe16(h, 1);
  AppendLe16(h, static_cast<std::uint32_t>(format.Channels));
  AppendLe32(h, static_cast<std::uint32_t>(format.Rate));
  AppendLe32(h, static_cast<std::uint32_t>(format.Rate * format.FrameBytes()));
  AppendLe16(h, static_cast<std::uint32_t>(format.FrameBytes()));
  AppendLe16(h, static_cast<std::uint32_t>(format.Bits));
  h.insert(h.end(), {'d', 'a', 't', 'a'});
  AppendLe32(h, data);
  return h;
}

// The file of the n-th output of the process: the name itself first, then
// "NAME-n" before the extension.
std::string NumberedPath(const std::string& path, int n) {
  if (n == 0) return path;
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot counts only after the last slash: with n 2, "/tmp/out.wav" becomes "/tmp/out-2.wav" and
  // "/tmp/a.b/out" becomes "/tmp/a.b/out-2".
  const std::size_t cut = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : path.size();
  return path.substr(0, cut) + "-" + std::to_string(n) + path.substr(cut);
}

bool FindProgram(const std::string& name, std::string& path) {
  const char* search = std::getenv("PATH");
  // Empty entries are skipped rather than taken as the current directory.
  std::string list = search ? search : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t colon = std::min(list.find(':', start), list.size());
    const std::string dir = list.substr(start, colon - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) {
        path = candidate;
        return true;
      }
    }
    start = colon + 1;
  }
  return false;
}

}  // namespace

// ---- The null and the file output ----

TNullAudioOutput::TNullAudioOutput(const TAudioFormat& format) : Format(format) {}

bool TNullAudioOutput::Start(TAudioPull& source) {
  // The source is kept even for an unplayable format, so BytesTaken still pulls after a false
  // answer.
  source_ = &source;
  lastClock_ = ReadSteadyClock();
  dueMicroBytes_ = 0;
  return Format.IsPlayable();
}

void TNullAudioOutput::Suspend(bool on) {
  // Resuming restarts the clock, so suspended time is not pulled as played.
  if (!on && suspended_) lastClock_ = ReadSteadyClock();
  suspended_ = on;
}

std::uint64_t TNullAudioOutput::BytesTaken() {
  if (!source_ || suspended_) return taken_;
  std::uint64_t due = DueBytes(Format, lastClock_, dueMicroBytes_);
  while (due > 0) {
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(due, 65536));
    buffer_.resize(piece);
    source_->Pull(buffer_.data(), piece);
    Took(buffer_.data(), piece);
    taken_ += piece;
    due -= piece;
  }
  return taken_;
}

void TNullAudioOutput::Took(const std::uint8_t* data, std::size_t count) {
  if (!Keep) return;
  // No room once KeepLimit is below what is already kept.
  const std::size_t room = KeepLimit > Kept.size() ? KeepLimit - Kept.size() : 0;
  Kept.insert(Kept.end(), data, data + std::min(count, room));
}

TFileAudioOutput::TFileAudioOutput(const TAudioFormat& format, const std::string& path)
    : TNullAudioOutput(format), path_(path) {}

TFileAudioOutput::~TFileAudioOutput() {
  if (fd_ >= 0) close(fd_);
}

bool TFileAudioOutput::Start(TAudioPull& source) {
  // Opened once; a later Start reuses the file and rewrites the header with the sizes so far.
  if (fd_ < 0) fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0 || !TNullAudioOutput::Start(source)) return false;
  const std::vector<std::uint8_t> header = WavHeader(Format, written_);
  WriteAll(fd_, header.data(), header.size(), 0);
  return true;
}

void TFileAudioOutput::Took(const std::uint8_t* data, std::size_t count) {
  TNullAudioOutput::Took(data, count);
  if (fd_ < 0) return;
  WriteAll(fd_, data, count, static_cast<off_t>(kWavHeaderBytes + written_));
  written_ += count;
  const std::vector<std::uint8_t> header = WavHeader(Format, written_);
  WriteAll(fd_, header.data(), header.size(), 0);
}

TAudioOutputFactory SetAudioOutputFactory(TAudioOutputFactory factory) {
  TAudioOutputFactory previous = std::move(OutputFactory());
  OutputFactory() = std::move(factory);
  return previous;
}

std::unique_ptr<TAudioOutput> OpenAudioOutput(const TAudioFormat& format) {
  // Counts only file outputs: the first takes the plain name, each later one the next number.
  static int opened = 0;
  if (const char* file = std::getenv("TARMOLA_SOUND_FILE"); file && *file)
    return std::make_unique<TFileAudioOutput>(format, NumberedPath(file, opened++));
  // A factory's empty answer is passed on, not replaced by the null output.
  if (OutputFactory()) return OutputFactory()(format);
  return std::make_unique<TNullAudioOutput>(format);
}

// ---- Inputs ----

TAudioInputRing::TAudioInputRing() : ring_(static_cast<std::size_t>(kBuffers) * kBufferBytes) {}

std::span<const std::uint8_t> TAudioInputRing::NextBuffer() const {
  if (waiting_ == 0) return {};
  return {ring_.data() + static_cast<std::size_t>(take_) * kBufferBytes, static_cast<std::size_t>(kBufferBytes)};
}

void TAudioInputRing::ReleaseBuffer() {
  if (waiting_ == 0) return;
  take_ = (take_ + 1) % kBuffers;
  --waiting_;
}

void TAudioInputRing::Feed(const std::uint8_t* data, std::size_t count) {
  FedBytes += count;
  while (count > 0) {
    // Every buffer waits, so the rest of this call's bytes are dropped, though FedBytes counted
    // them.
    if (waiting_ == kBuffers) {
      DroppedBytes += count;
      return;
    }
    // The buffer after the waiting ones: take_ 126 with 3 waiting fills buffer 1.
    const int fill = (take_ + waiting_) % kBuffers;
    const std::size_t piece = std::min(count, static_cast<std::size_t>(kBufferBytes - filled_));
    std::memcpy(ring_.data() + static_cast<std::size_t>(fill) * kBufferBytes + filled_, data, piece);
    filled_ += static_cast<int>(piece);
    data += piece;
    count -= piece;
    if (filled_ == kBufferBytes) {
      filled_ = 0;
      ++waiting_;
    }
  }
}

TFileAudioInput::TFileAudioInput(const TAudioFormat& format, std::vector<std::uint8_t> samples)
    : TRingAudioInput(format), samples_(std::move(samples)), lastClock_(ReadSteadyClock()) {}

void TFileAudioInput::Poll() {
  std::uint64_t due = DueBytes(Format(), lastClock_, dueMicroBytes_);
  // Empty samples feed nothing while the clock moves on; each piece stops at the samples' end and
  // next_ wraps to 0 to loop.
  while (due > 0 && !samples_.empty()) {
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(due, samples_.size() - next_));
    Ring.Feed(samples_.data() + next_, piece);
    next_ = (next_ + piece) % samples_.size();
    due -= piece;
  }
}

TAudioInputFactory SetAudioInputFactory(TAudioInputFactory factory) {
  TAudioInputFactory previous = std::move(InputFactory());
  InputFactory() = std::move(factory);
  return previous;
}

std::unique_ptr<TAudioInput> OpenAudioInput(const TAudioFormat& format) {
  if (const char* file = std::getenv("TARMOLA_SOUND_INPUT"); file && *file) {
    const int fd = open(file, O_RDONLY | O_CLOEXEC);
    TRiffWave wave;
    const bool found = FindRiffWaveInFile(fd, wave);
    std::vector<std::uint8_t> samples;
    const bool fits = found && wave.IsPlainPcm() && wave.Channels() == format.Channels &&
                      wave.Bits() == format.Bits && static_cast<int>(wave.Rate()) == format.Rate &&
                      wave.DataBytes <= (256u << 20);
    if (fits) {
      samples.resize(static_cast<std::size_t>(wave.DataBytes));
      const ssize_t got = pread(fd, samples.data(), samples.size(), static_cast<off_t>(wave.DataOffset));
      // A short read keeps what came; a failed one leaves no samples, so nothing is ever captured.
      samples.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    if (fd >= 0) close(fd);
    // A file that does not fit opens no input; the factory is not tried.
    if (!fits) return nullptr;
    return std::make_unique<TFileAudioInput>(format, std::move(samples));
  }
  return InputFactory() ? InputFactory()(format) : nullptr;
}

bool StartMixerProgram(bool recording) {
  std::string program;
  if (!FindProgram("pavucontrol", program)) return false;
  // Its tabs: 3 output devices, 4 input devices.
  return CurrentShell().Open(program, recording ? "--tab=4" : "--tab=3") == TShellResult::Opened;
}
