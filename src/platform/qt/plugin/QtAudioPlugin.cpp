#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include "media/sound/SoundDevicePlugin.h"

namespace {

// The sink's own buffer: small, so that what the mixer prepares 8 blocks
// (93 ms) ahead of what the sink took is heard soon after.
constexpr qsizetype kSinkBufferBytes = 8192;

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
  qint64 bytesAvailable() const override { return kSinkBufferBytes + QIODevice::bytesAvailable(); }
  std::uint64_t Taken() const { return taken_; }

 protected:
  qint64 readData(char* data, qint64 count) override {
    if (count <= 0) return 0;
    source_.Pull(reinterpret_cast<std::uint8_t*>(data), static_cast<std::size_t>(count));
    taken_ += static_cast<std::uint64_t>(count);
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  TAudioPull& source_;
  std::uint64_t taken_ = 0;
};

class TQtAudioOutput final : public TAudioOutput {
 public:
  TQtAudioOutput(const QAudioDevice& device, const TAudioFormat& format)
      : sink_(std::make_unique<QAudioSink>(device, ToQt(format))) {
    sink_->setBufferSize(kSinkBufferBytes);
  }
  ~TQtAudioOutput() override {
    sink_->stop();
    sink_.reset();
  }
  bool Start(TAudioPull& source) override {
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
  std::uint64_t BytesTaken() override { return device_ ? device_->Taken() : 0; }

 private:
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<TPullDevice> device_;
};

class TQtAudioCapture final : public TAudioCapture {
 public:
  TQtAudioCapture(const QAudioDevice& device, const TAudioFormat& format)
      : source_(std::make_unique<QAudioSource>(device, ToQt(format))) {}
  ~TQtAudioCapture() override {
    source_->stop();
    source_.reset();
  }
  bool Start() {
    io_ = source_->start();
    return io_ && source_->error() == QAudio::NoError;
  }
  void TakeAll(std::vector<std::uint8_t>& bytes) override {
    if (!io_) return;
    const QByteArray taken = io_->readAll();
    bytes.insert(bytes.end(), taken.constBegin(), taken.constEnd());
  }
  std::uint64_t ProcessedUSecs() const override { return static_cast<std::uint64_t>(source_->processedUSecs()); }

 private:
  std::unique_ptr<QAudioSource> source_;
  QIODevice* io_ = nullptr;
};

// The desktop's default devices, asked again for each output or input (the
// user may plug in a headset while the board runs).
class TQtAudioDevices final : public TAudioDevices {
 public:
  std::unique_ptr<TAudioOutput> OpenOutput(const TAudioFormat& format, bool& noDevice) override {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    noDevice = device.isNull();
    if (noDevice || !device.isFormatSupported(ToQt(format))) return nullptr;
    return std::make_unique<TQtAudioOutput>(device, format);
  }
  std::unique_ptr<TAudioCapture> OpenInput(const TAudioFormat& format) override {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull() || !device.isFormatSupported(ToQt(format))) return nullptr;
    auto capture = std::make_unique<TQtAudioCapture>(device, format);
    if (!capture->Start()) return nullptr;
    return capture;
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TAudioDevices* TarmolaAudioDevices() {
  static TQtAudioDevices devices;
  return &devices;
}
