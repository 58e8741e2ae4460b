#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "core/Recolour.h"
#include "model/PartTransform.h"
#include "model/TypeData.h"

class TImg;
class TObj;
class TVFile;

// Type data of image parts (kinds 1 and 8): one picture, a frame, per page
// of the part, each in its own stream P!n of the board container (P the
// part's path). An empty frame shows the nearest earlier frame that is not
// empty. A frame holds one colour (1 to 4 bytes), raw pixels of the box
// (width x height x 4 bytes) or the compact image format (any other length).
// Compact frames are decoded on demand into cache streams P!ni, written with
// one byte more than the pixels so that an untouched cache is never written
// back; whoever changes cache pixels rewrites it to the exact size.
//
// The implementation is split by job: ImageObjData.cpp (the frame list, its
// caches and the page operations), ImageFrameStore.cpp (rewriting frames:
// compression, saving, resizing and baking) and ImageObjDataPaint.cpp
// (painting, pixel reads and comparisons).
class TImageObjData : public TTypeData {
 public:
  explicit TImageObjData(TObj* part);
  ~TImageObjData();
  TImageObjData(const TImageObjData&) = delete;
  TImageObjData& operator=(const TImageObjData&) = delete;

  // ---- Frames and caches (ImageObjData.cpp) ----

  // The stream that holds what frame n shows as raw pixels (or one colour),
  // owned by this object and valid until caches are next freed; none without
  // a container or for an index out of reach. Frames up to n are added when
  // n lies beyond the last. materialize first gives frame n its own data.
  TVFile* GetFramePixels(int n, bool materialize) override;
  // Stores image as frame n (n < 0: the current frame; null empties it). A
  // smaller image is centred with transparent margins; a larger one grows
  // the part. The image may be resized in place. origin is the part on whose
  // behalf the part grows.
  void SetFrameImage(int n, TImg* image, TObj* origin) override;
  // The same for a picture the caller knows to differ from what the frame
  // before shows: the comparison that would empty a repeated frame is skipped.
  void SetChangedFrameImage(int n, TImg* image, TObj* origin);
  // What frame n shows, over the part's box; none when it cannot be read.
  std::unique_ptr<TImg> FramePicture(int n);
  // Gives frame n (-1 every frame) data of its own, and the frame after it
  // a copy when it showed frame n, so that writing n changes no other page.
  void MaterializeFrame(int n);
  // Writes an edited cache of frame n (-1 every frame) back into the frame
  // and drops the cache.
  void FlushFrameCache(int n) override;
  // Empties frames equal to the one shown before them: every frame for -1,
  // else frame start alone.
  void CollapseRepeatedFrames(int start) override;
  // source == n: an empty frame after n; source == -1: a transparent frame
  // at n; any other source: a copy of frame source at n (indices as before
  // the insertion).
  void InsertFrame(int source, int n) override;
  void DeleteFrame(int n) override;
  void MoveFrame(int from, int to) override;
  // Frame 0 takes what the current page shows; the other frames are emptied.
  int KeepCurrentFrameOnly();
  // Reopens the frame streams by the part's current path, dropping the
  // caches unwritten (callers flush first).
  void ReopenStreams() override;
  // Writes the pending edit image into frame 0, keeping that frame only.
  void CommitEditImage();
  void FreeEditImage();
  void FreeCurrentImage();
  // A compressed image (kind 8) keeps its decoded frame across runs.
  void ReleaseRunState() override;
  // Before the streams are copied, the edit image and the caches are
  // written into the frames.
  void BeforeStreamCopy() override;
  void DuplicateEditImage(const TTypeData& source) override;
  // A part converted to an image keeps what it showed as its only frame.
  void ReceivePicture(TImg& picture, TObj* source) override;
  int FrameCount() const { return static_cast<int>(frames.size()); }

  // ---- Recorded frames (ImageAnimation.cpp) ----

  // Turns the frames an executable part recorded (streams P!rec0, P!rec1,
  // ... in the compact form) into one page each: times are the engine steps
  // they were taken at, sizes height x 65536 + width each. The part takes
  // the first frame's size and keeps its size on the board through its
  // scale; frames of that size are moved into place undecoded.
  void LoadRecordedFrames(const std::vector<std::int32_t>& times, const std::vector<std::int32_t>& sizes,
                          TObj* origin);

  // ---- Rewriting frames (ImageFrameStore.cpp) ----

  // Before a save with compression: frames stored raw or at a higher
  // quality move to ":" + their name (listed in names for the saver to move
  // back) and are replaced by compact ones at quality.
  void StoreContent(int quality, std::vector<std::string>& names) override;
  // Re-encodes frames that are raw or stored at a quality above quality.
  void CompressImages(int quality) override;
  // The part's box becomes rect (part coordinates, the size not yet
  // changed): frames are cropped or extended with transparent pixels.
  void SetBounds(const TRect& rect);
  // Redraws every frame into a newWidth x newHeight box through transform's
  // inverse map (new content to old), resampling smoothly.
  void BakeTransform(const TPartTransform& transform, int newWidth, int newHeight);
  void BakeContent(const TPartTransform& sample, int width, int height, TObj*) override {
    BakeTransform(sample, width, height);
  }
  void SetContentBounds(const TRect& box, TObj*) override { SetBounds(box); }
  // The union of the visible pixels of all frames in part coordinates;
  // (0, 0, 0, 0) when there are none.
  TRect GetContentRect();

  // ---- Painting, pixels and comparisons (ImageObjDataPaint.cpp) ----

  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) override;
  // The pixel the part shows now at (x, y) from its top-left, clamped into the picture.
  std::uint32_t GetPixel(int x, int y);
  // While a colour is being picked, the part shows picture (of the part's
  // size) shifted by recolour instead of its frame, shifted only where it is
  // painted: a drag step costs what the view shows, not the whole picture
  // (the picture's colours are read once, at the drag's first paint).
  // Nothing of it is stored; the picker stores the picture on release.
  void PreviewRecolour(std::shared_ptr<const TImg> picture, const TRecolour& recolour);
  void ClearRecolourPreview() { recolourPreview.reset(); }
  // The shift being previewed, if any.
  std::optional<TRecolour> PreviewedRecolour() const;
  // Whether frame n shows the same picture as the next one (frame 0 after
  // the last). Reads only: nothing stored changes.
  bool IsSameAsNextFrame(int n) const override;
  bool FrameEquals(int n, const TImg& image);
  bool SameFirstFrame(TImageObjData& other);
  bool IsCompressedFrame(int n) const;
  bool IsTransparentFrame(int n) const;

  TObj* owner;
  // One stream per frame, in frame order.
  std::vector<std::unique_ptr<TVFile>> frames;
  // Entry n: none, the frame's own stream (raw and one-colour frames need
  // no decoding) or its decoded copy P!ni, owned here.
  struct TFrameCache {
    TVFile* Stream = nullptr;
    std::unique_ptr<TVFile> Decoded;
  };
  std::vector<TFrameCache> caches;
  // A picture of the whole part shown instead of the frames until it is
  // committed into frame 0; pixel (0, 0) is the box's top-left.
  std::unique_ptr<TImg> editImage;
  // The decoded current frame, kept for pixel reads.
  std::unique_ptr<TImg> currentImage;
  std::int32_t currentImagePage = -1;

 private:
  struct TRecolourPreview {
    std::shared_ptr<const TImg> Picture;
    TRecolour Shift;
    // Picture's colours as the drag's shifts read them, made at its first
    // paint and kept while the picture and the shifts' From stay.
    std::shared_ptr<const TRecolourStart> Start;
  };
  std::optional<TRecolourPreview> recolourPreview;
  std::string FrameName(int n) const;
  TRect Box() const;
  int CurrentFrame() const;
  bool IsEmpty(int n) const;
  // The nearest frame at or before n that is not empty; 0 when there is none.
  int ShownFrame(int n) const;
  // The stream holding what frame k shows: its cache when it has one.
  TVFile* ShownStream(int k) const;
  void StoreFrameImage(int n, TImg* image, TObj* origin, bool mayRepeat);
  void OpenFrames(int count);
  // The frames changed: the decoded current picture goes, and a part made a
  // compressed image only for a save is a plain image again.
  void FramesChanged();
  void DropCache(int n);
  void AddFrames(int count);
  // A picture over the part's box, read from a pixel stream (raw or one
  // colour, as GetFramePixels hands out) or decoded from a frame stream of
  // any form; nothing is written.
  std::unique_ptr<TImg> ReadPixels(TVFile& stream) const;
  std::unique_ptr<TImg> ReadFrame(TVFile& stream) const;
};
