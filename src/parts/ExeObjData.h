#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "model/PartTransform.h"
#include "model/TypeData.h"

class TImg;
class TObj;
class TTimeLapse;
class TVFile;

// What an executable part's script makes it: the stored device mode.
enum class TExeDeviceMode : std::int32_t { Launcher = 0, Camera = 1, Serial = 2, TcpServer = 3 };

// The mode the script variables _CommandLine$, _USBDevice$ and _TCPServer$
// give: "*CaptureImage.sys" (any case) a camera, then a device text a
// serial part, then a server a TCP-server part (which still opens its
// target like a launcher).
TExeDeviceMode DeviceModeOf(const std::string& commandLine, const std::string& usbDevice, const std::string& tcpServer);

// A target without ":" (or with "?" at or before its first ":") is looked
// for in folder: the shortest trailing part after a "/" or "\" that names a
// file, else a folder there, wins (with "/" separators); otherwise the
// target stays. A path beginning with "/" is never searched.
std::string ResolveRelativeTarget(const std::string& target, const std::string& folder);

// The question asked before a launch, its paragraphs broken after every
// 71st character.
std::string LaunchQuestion(const std::string& partPath, const std::string& target, const std::string& arguments);

// Type data of executable parts (kind 13): a picture in the stream P!0 (P
// the part's path), raw pixels of the box (width x height x 4 bytes, or at
// most 4 bytes of one colour) or the compact image format, a device and a
// page action.
class TExeObjData : public TTypeData {
 public:
  explicit TExeObjData(TObj* part);
  ~TExeObjData();
  TExeObjData(const TExeObjData&) = delete;
  TExeObjData& operator=(const TExeObjData&) = delete;

  // The page action, run when the part turns page and, for a part with one
  // page, when its page position is applied.
  void Run();
  void OnPageChange(TObj*) override { Run(); }
  // Re-reads the device mode from the script's variables (after a compile,
  // a run's preparation, a shared tree or a reload) and opens or closes the
  // serial device when the mode changes.
  void ApplyDeviceVariables() override;
  // Opens target with arguments on the part's behalf: resolved against the
  // board's folder, confirmed by the user, then queued for the shell.
  void OpenTarget(const std::string& target, const std::string& arguments);
  // A statement assigned the attribute with that code: a serial part sends
  // its text as one byte.
  void OnTextAssigned(int attributeCode) override;
  // Frames the picture (image, or the stored one when none), stamps the
  // shortcut arrow in its bottom-left corner and stores it over the board's
  // colour.
  void AddShortcutMark(const TImg* image);

  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) override;
  // The stored picture decoded over bounds (the box's size; pixel (0, 0) the
  // box's top-left); Quality takes the quality it is stored at. A camera part
  // without a picture shows half-transparent grey.
  std::unique_ptr<TImg> LoadImage(const TRect& bounds);
  // Stores image (cropped or padded around its centre to the box) at
  // Quality; none re-encodes the stored picture.
  void SetImage(const TImg* image);
  // A part converted to an executable part shows what it showed before.
  void ReceivePicture(TImg& picture, TObj*) override;
  // The box becomes rect (part coordinates, the size not yet changed): the
  // picture is cropped or extended with transparent pixels.
  void SetBounds(const TRect& rect);
  void SetContentBounds(const TRect& box, TObj*) override { SetBounds(box); }
  // The visible pixels of the picture in part coordinates; (0, 0, 0, 0) when
  // there are none.
  TRect GetContentRect();
  // Redraws the picture into a newWidth x newHeight box through transform's
  // inverse map (new content to old), resampling smoothly.
  void BakeTransform(const TPartTransform& transform, int newWidth, int newHeight);
  void BakeContent(const TPartTransform& sample, int width, int height, TObj*) override {
    BakeTransform(sample, width, height);
  }
  // Before a save with compression: a picture stored raw or above quality
  // moves to ":" + its name (listed in names for the saver to move back) and
  // a compact one at quality takes its place.
  void StoreContent(int quality, std::vector<std::string>& names) override;
  // Re-encodes the picture when it is stored above quality.
  void CompressImages(int quality) override;
  void ReopenStreams() override;
  // After the streams were replaced from outside, the pictures taken from
  // the old ones go.
  void ReloadTypeData() override;

  // Writes the edit picture into P!0 when it differs from the stored one,
  // and frees it.
  void CommitEditImage();
  void FreeEditImage();
  void FreeDrawCache();
  void ReleaseRunState() override { FreeDrawCache(); }
  // The edit picture of source (an executable part too), duplicated.
  void DuplicateEditImage(const TTypeData& source) override;
  // The pixel shown at (x, y) from the box's top-left, clamped into the picture.
  std::uint32_t GetPixel(int x, int y);

  // JPEG quality of the stored picture, 10 to 100.
  std::int32_t Quality = 100;
  // 1 camera, 2 serial device, 0 or 3 a target to open.
  std::int32_t DeviceMode = 0;
  TExeDeviceMode Mode() const { return static_cast<TExeDeviceMode>(DeviceMode); }
  // 0 the stored picture; 1 once the part has become a camera part.
  std::int32_t DisplayMode = 0;
  bool IsBitmapPart() const override { return DisplayMode == 0; }
  bool IsCameraDevice() const override { return Mode() == TExeDeviceMode::Camera; }

  // The serial link: the device's descriptor (-1 when none), the device
  // text it was opened with and the bytes waiting to be sent.
  std::int32_t SerialHandle = -1;
  std::string DeviceText;
  std::vector<std::uint8_t> SendBuffer;

  TObj* Part;
  std::unique_ptr<TVFile> PictureStream;
  // The picture that is drawn, taken from the stored one at the first paint.
  std::unique_ptr<TImg> EditPicture;
  // The stored picture kept for pixel reads while there is no edit picture.
  std::unique_ptr<TImg> DrawCache;

  // ---- Time-lapse recording of a camera part (ExeTimeLapse.cpp) ----

  // A release over the recording strip presses its button; a camera part
  // that showed no strip takes every release.
  bool ReleaseOverButtons(double x, double y, bool press) override;
  // Button 0, 1 or 2 of the strip.
  void PressRecordButton(int button);
  // The page action of a one-page camera part: position 0.2 starts a
  // recording, any other ends one.
  void RunSinglePageCamera();
  // Starts a recording from the part's text "interval,WIDTHxHEIGHT".
  void StartRecording();
  // A recording that holds a frame is handed to the deferred command that
  // makes the part an image part.
  bool FinishRecording();
  bool HasRecordedFrame() const;
  // A recording ends; outside a run a camera part also leaves its camera.
  void ReleaseCamera() override;

  // Exists exactly while recording.
  std::unique_ptr<TTimeLapse> Recording;
  // The strip drawn at the last paint (0 x 0: none).
  std::int32_t StripWidth = 0;
  std::int32_t StripHeight = 0;

 private:
  TRect Box() const;
  // Where relative targets are looked for: the board file's folder, else
  // the folder of the file it came from, else the data folder.
  std::string BoardFolder() const;
  std::string PictureName() const;
  // The camera part's paint step: a frame when one is due, and the strip
  // to lay over the picture (none when it shows none).
  std::unique_ptr<TImg> PrepareCameraPaint();
};
