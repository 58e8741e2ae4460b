#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/CameraDevice.h"

namespace {

// The depth a device's own pixels have: packed 4:2:2 formats carry 16 bits
// a pixel, the formats Qt turns into RGB (RGB, YUV planes, JPEG) count as
// 24; what Qt cannot read is no video format at all.
TCameraCapability CapabilityOf(const QCameraFormat& format) {
  TCameraCapability c;
  const QSize size = format.resolution();
  c.MinWidth = c.MaxWidth = size.width();
  c.MinHeight = c.MaxHeight = size.height();
  switch (format.pixelFormat()) {
    case QVideoFrameFormat::Format_Invalid: c.VideoInfo = false; break;
    case QVideoFrameFormat::Format_YUYV:
    case QVideoFrameFormat::Format_UYVY: c.Bits = 16; break;
    default: c.Bits = 24; break;
  }
  return c;
}

class TQtCameraDevice : public TCameraDevice {
 public:
  explicit TQtCameraDevice(const QCameraDevice& device) : Device(device) {}
  ~TQtCameraDevice() override { Stop(); }

  std::vector<TCameraCapability> Capabilities() override {
    std::vector<TCameraCapability> list;
    for (const QCameraFormat& format : Device.videoFormats()) list.push_back(CapabilityOf(format));
    return list;
  }

  bool Start(int capability, int width, int height, TCameraFrameSink& sink) override {
    Stop();
    const QList<QCameraFormat> formats = Device.videoFormats();
    Camera = std::make_unique<QCamera>(Device);
    if (capability >= 0 && capability < formats.size()) Camera->setCameraFormat(formats[capability]);
    Sink = std::make_unique<QVideoSink>();
    Session = std::make_unique<QMediaCaptureSession>();
    Session->setCamera(Camera.get());
    Session->setVideoSink(Sink.get());
    // Frames come on the server's event loop: each is turned into the
    // asked size, bottom-up BGR24.
    QObject::connect(Sink.get(), &QVideoSink::videoFrameChanged, Sink.get(),
                     [this, width, height, &sink](const QVideoFrame& frame) {
                       QImage image = frame.toImage();
                       if (image.isNull()) return;
                       if (image.width() != width || image.height() != height)
                         image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                       image = image.convertToFormat(QImage::Format_BGR888);
                       Bytes.resize(static_cast<std::size_t>(width) * height * 3);
                       for (int y = 0; y < height; ++y)
                         std::memcpy(Bytes.data() + static_cast<std::size_t>(height - 1 - y) * width * 3,
                                     image.constScanLine(y), static_cast<std::size_t>(width) * 3);
                       sink.OnSample(Bytes.data(), Bytes.size());
                     });
    Camera->start();
    return Camera->error() == QCamera::NoError;
  }

  void Stop() override {
    if (Camera) Camera->stop();
    Session.reset();
    Sink.reset();
    Camera.reset();
  }

 private:
  QCameraDevice Device;
  std::unique_ptr<QCamera> Camera;
  std::unique_ptr<QVideoSink> Sink;
  std::unique_ptr<QMediaCaptureSession> Session;
  std::vector<std::uint8_t> Bytes;
};

class TQtCameraBackend : public TCameraBackend {
 public:
  std::vector<std::string> DeviceNames() override {
    std::vector<std::string> names;
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) names.push_back(device.description().toStdString());
    return names;
  }
  std::unique_ptr<TCameraDevice> OpenDevice(int index) override {
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (index < 0 || index >= devices.size()) return nullptr;
    return std::make_unique<TQtCameraDevice>(devices[index]);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TCameraBackend* TarmolaCameraBackend() {
  static TQtCameraBackend backend;
  return &backend;
}
