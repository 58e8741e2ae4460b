/*
 * Exposes the system's video inputs to the program's camera interfaces through Qt Multimedia. The
 * exported entry point hands out one backend for the whole process. The backend lists inputs by
 * description and opens one by its position in that same list. An opened device reports one
 * capability per Qt format. Start builds a new camera, video sink and capture session and copies
 * each delivered frame into the caller's sample buffer; it stops any earlier capture first, and
 * destruction stops as well.
 */
#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/CameraDevice.h"

namespace {

// The depth a device's own pixels have: packed 4:2:2 formats carry 16 bits
// a pixel, the formats Qt turns into RGB (RGB, YUV planes, JPEG) count as
// 24; what Qt cannot read is no video format at all.
TCameraCapability CapabilityOf(const QCameraFormat& format) {
  // Each Qt format has one fixed resolution, so minimum and maximum agree: a 640×480 YUYV format
  // gives 640..640 by 480..480 at 16 bits.
  TCameraCapability c;
  const QSize size = format.resolution();
  c.MinWidth = c.MaxWidth = size.width();
  c.MinHeight = c.MaxHeight = size.height();
  switch (format.pixelFormat()) {
    // An invalid format only clears VideoInfo; Bits keeps its default.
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

  // Positions in this list are the capability numbers Start accepts, since both read
  // Device.videoFormats() in the same order.
  std::vector<TCameraCapability> Capabilities() override {
    std::vector<TCameraCapability> list;
    for (const QCameraFormat& format : Device.videoFormats()) list.push_back(CapabilityOf(format));
    return list;
  }

  bool Start(int capability, int width, int height, TCameraFrameSink& sink) override {
    Stop();
    const QList<QCameraFormat> formats = Device.videoFormats();
    Camera = std::make_unique<QCamera>(Device);
    // An out-of-range capability, such as -1, leaves the camera on Qt's default format.
    if (capability >= 0 && capability < formats.size()) Camera->setCameraFormat(formats[capability]);
    Sink = std::make_unique<QVideoSink>();
    Session = std::make_unique<QMediaCaptureSession>();
    Session->setCamera(Camera.get());
    Session->setVideoSink(Sink.get());
    // Frames come on the server's event loop: each is turned into the
    // asked size, bottom-up BGR24, written straight into the frame the
    // boards read. One that comes while the last is still being published
    // is not converted at all.
    QObject::connect(Sink.get(), &QVideoSink::videoFrameChanged, Sink.get(),
                     [width, height, &sink](const QVideoFrame& frame) {
                       QImage image = frame.toImage();
                       if (image.isNull()) return;
                       // The free-buffer check comes before scaling and conversion, so a skipped
                       // frame costs only the toImage call.
                       const std::span<std::uint8_t> out = sink.BeginSample();
                       if (out.empty()) return;
                       if (image.width() != width || image.height() != height)
                         image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                       image = image.convertToFormat(QImage::Format_BGR888);
                       const std::size_t row = static_cast<std::size_t>(width) * 3;
                       // Rows are capped at what the buffer holds: 320×240 into a 115200-byte
                       // buffer gives a 960-byte row and 120 rows.
                       const int rows = static_cast<int>(std::min<std::size_t>(height, out.size() / row));
                       // Source row y lands at row rows-1-y, which turns Qt's top-down lines into
                       // bottom-up order.
                       for (int y = 0; y < rows; ++y)
                         std::memcpy(out.data() + static_cast<std::size_t>(rows - 1 - y) * row, image.constScanLine(y),
                                     row);
                       sink.EndSample(static_cast<std::size_t>(rows) * row);
                     });
    Camera->start();
    // Only an error reported right after start makes Start return false.
    return Camera->error() == QCamera::NoError;
  }

  void Stop() override {
    if (Camera) Camera->stop();
    // The session is released first, while the camera and sink it was given still exist;
    // destroying the sink also drops its frame connection.
    Session.reset();
    Sink.reset();
    Camera.reset();
  }

 private:
  QCameraDevice Device;
  std::unique_ptr<QCamera> Camera;
  std::unique_ptr<QVideoSink> Sink;
  std::unique_ptr<QMediaCaptureSession> Session;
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
    // This index matches DeviceNames only while the set of inputs stays the same between the two
    // calls.
    if (index < 0 || index >= devices.size()) return nullptr;
    return std::make_unique<TQtCameraDevice>(devices[index]);
  }
};

}  // namespace

// The name is unmangled and exported so a loader can find it; the function-local static makes
// every call return the same backend.
extern "C" __attribute__((visibility("default"))) TCameraBackend* TarmolaCameraBackend() {
  static TQtCameraBackend backend;
  return &backend;
}
