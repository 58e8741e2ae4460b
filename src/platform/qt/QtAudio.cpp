/*
 * Adapts the program's audio output and input interfaces to Qt Multimedia. Output runs a
 * QAudioSink in pull mode. The sink reads from a TPullDevice, which asks TAudioPull for exactly
 * the bytes requested and keeps a running count. Input runs a QAudioSource in push mode; Poll
 * drains whatever it has captured and feeds it to the TAudioInput base. InstallQtAudio registers
 * both factories, which use the default devices and refuse formats the device does not support.
 */
#include "platform/qt/QtAudio.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include "platform/AudioDevice.h"

namespace {

// The sink's own buffer: small, so that what the mixer prepares 8 blocks
// (93 ms) ahead of what the sink took is heard soon after.
constexpr qsizetype kSinkBufferBytes = 8192;

// Eight bits maps to unsigned 8-bit samples; any other width maps to signed 16-bit.
QAudioFormat ToQt(const TAudioFormat& format) {
  QAudioFormat qt;
  qt.setSampleRate(format.Rate);
  qt.setChannelCount(format.Channels);
  qt.setSampleFormat(format.Bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
  return qt;
}

// The device the sink reads: every read is pulled from the source and
// counted, on the thread of the sink (the user-interface thread).
class TPullDevice final : public QIODevice {
 public:
  explicit TPullDevice(TAudioPull& source) : source_(source) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  // Always reports a full sink buffer more than anything buffered, so the sink never sees the
  // stream run dry and keeps reading.
  qint64 bytesAvailable() const override { return kSinkBufferBytes + QIODevice::bytesAvailable(); }
  std::uint64_t Taken() const { return taken_; }

 protected:
  // Claims the whole request as filled, and counts it in taken_, on every read.
  qint64 readData(char* data, qint64 count) override {
    if (count <= 0) return 0;
    source_.Pull(reinterpret_cast<std::uint8_t*>(data), static_cast<std::size_t>(count));
    taken_ += static_cast<std::uint64_t>(count);
    return count;
  }
  // The device is read-only, so any write fails.
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  TAudioPull& source_;
  std::uint64_t taken_ = 0;
};

class TQtAudioOutput final : public TAudioOutput {
 public:
  TQtAudioOutput(const QAudioDevice& device, const TAudioFormat& format)
      : sink_(std::make_unique<QAudioSink>(device, ToQt(format))) {
    // Set before start, when the sink fixes its buffer size.
    sink_->setBufferSize(kSinkBufferBytes);
  }
  // The sink is stopped and destroyed in the body, before the members are destroyed, so it can no
  // longer read device_ once that is freed.
  ~TQtAudioOutput() override {
    sink_->stop();
    sink_.reset();
  }
  bool Start(TAudioPull& source) override {
    // Each Start makes a new device, which restarts the byte count at zero.
    device_ = std::make_unique<TPullDevice>(source);
    sink_->start(device_.get());
    return sink_->error() == QAudio::NoError;
  }
  void Suspend(bool on) override {
    if (on)
      sink_->suspend();
    else
      sink_->resume();
  }
  // Zero until the first Start.
  std::uint64_t BytesTaken() override { return device_ ? device_->Taken() : 0; }

 private:
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<TPullDevice> device_;
};

class TQtAudioInput final : public TAudioInput {
 public:
  TQtAudioInput(const QAudioDevice& device, const TAudioFormat& format)
      : TAudioInput(format), source_(std::make_unique<QAudioSource>(device, ToQt(format))) {}
  ~TQtAudioInput() override {
    source_->stop();
    source_.reset();
  }
  // start() without a device returns the source's own push-mode device, or null on failure.
  bool Start() {
    io_ = source_->start();
    return io_ && source_->error() == QAudio::NoError;
  }
  // Before a successful Start there is nothing to drain.
  void Poll() override {
    if (!io_) return;
    const QByteArray bytes = io_->readAll();
    Feed(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
  }
  std::uint64_t ProcessedUSecs() const override { return static_cast<std::uint64_t>(source_->processedUSecs()); }

 private:
  std::unique_ptr<QAudioSource> source_;
  QIODevice* io_ = nullptr;
};

}  // namespace

void InstallQtAudio() {
  SetAudioOutputFactory([](const TAudioFormat& format) -> std::unique_ptr<TAudioOutput> {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return std::make_unique<TNullAudioOutput>(format);
    if (!device.isFormatSupported(ToQt(format))) return nullptr;
    return std::make_unique<TQtAudioOutput>(device, format);
  });
  SetAudioInputFactory([](const TAudioFormat& format) -> std::unique_ptr<TAudioInput> {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull() || !device.isFormatSupported(ToQt(format))) return nullptr;
    auto input = std::make_unique<TQtAudioInput>(device, format);
    // Inputs are started inside the factory, so every input it returns is already capturing.
    if (!input->Start()) return nullptr;
    return input;
  });
}
