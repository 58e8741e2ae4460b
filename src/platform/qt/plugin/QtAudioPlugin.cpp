#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>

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
// counted, on the sink's thread.
class TPullDevice final : public QIODevice {
 public:
  TPullDevice(TAudioPull& source, std::atomic<std::uint64_t>& taken) : source_(source), taken_(taken) {
    open(QIODevice::ReadOnly);
  }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return kSinkBufferBytes + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 count) override {
    if (count <= 0) return 0;
    source_.Pull(reinterpret_cast<std::uint8_t*>(data), static_cast<std::size_t>(count));
    taken_.fetch_add(static_cast<std::uint64_t>(count), std::memory_order_release);
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  TAudioPull& source_;
  std::atomic<std::uint64_t>& taken_;
};

// The sink takes its bytes on a thread of its own, as a sound card reads
// its buffer while the program works: the mixer fills the ring ahead on the
// user-interface thread, and the sound goes on while that thread paints or
// saves instead of turning its event loop. The ring's bytes are the only
// thing the two threads share besides the count of bytes taken.
class TQtAudioOutput final : public TAudioOutput {
 public:
  TQtAudioOutput(const QAudioDevice& device, const TAudioFormat& format) {
    thread_.setObjectName(QStringLiteral("sound output"));
    thread_.start();
    context_.moveToThread(&thread_);
    const QAudioFormat qt = ToQt(format);
    OnThread([this, &device, &qt] {
      sink_ = std::make_unique<QAudioSink>(device, qt);
      sink_->setBufferSize(kSinkBufferBytes);
    });
  }
  ~TQtAudioOutput() override {
    OnThread([this] {
      sink_->stop();
      sink_.reset();
      device_.reset();
    });
    thread_.quit();
    thread_.wait();
  }
  TQtAudioOutput(const TQtAudioOutput&) = delete;
  TQtAudioOutput& operator=(const TQtAudioOutput&) = delete;

  bool Start(TAudioPull& source) override {
    bool started = false;
    OnThread([this, &source, &started] {
      device_ = std::make_unique<TPullDevice>(source, taken_);
      sink_->start(device_.get());
      started = sink_->error() == QAudio::NoError;
    });
    return started;
  }
  void Suspend(bool on) override {
    OnThread([this, on] {
      if (on)
        sink_->suspend();
      else
        sink_->resume();
    });
  }
  std::uint64_t BytesTaken() override { return taken_.load(std::memory_order_acquire); }

 private:
  // Runs on the sink's thread and waits for it: the sink and its device are
  // made, driven and freed there only.
  template <class Work>
  void OnThread(Work work) {
    QMetaObject::invokeMethod(&context_, std::move(work), Qt::BlockingQueuedConnection);
  }

  QThread thread_;
  QObject context_;
  std::atomic<std::uint64_t> taken_{0};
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
