#pragma once

#include <array>
#include <map>
#include <memory>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartPainter.h"

// Parts that show a picture the test holds, as image parts do: the picture
// covers the part's box and is drawn through the part's transform. Installed
// for the life of the object.
class TPictureParts {
 public:
  TPictureParts() {
    Pictures().clear();
    PreviousPainter = SetPartPainter(Paint);
  }
  ~TPictureParts() {
    SetPartPainter(PreviousPainter);
    Pictures().clear();
  }
  TPictureParts(const TPictureParts&) = delete;
  TPictureParts& operator=(const TPictureParts&) = delete;

  // A part of that kind whose picture is filled by pixel(i, j) (0, 0 the top-left pixel).
  template <class F>
  TObj* Add(TObj* parent, const char* name, int kind, int width, int height, F pixel) {
    TObj* part = new TObj(parent, name, kind, 0);
    part->Width = width, part->Height = height;
    auto picture = std::make_unique<TImg>(width, height);
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i) picture->Pixels[std::int64_t{j} * width + i] = pixel(i, j);
    Pictures()[part] = std::move(picture);
    return part;
  }

  static TImg* PictureOf(const TObj* part) {
    auto found = Pictures().find(part);
    return found == Pictures().end() ? nullptr : found->second.get();
  }

 private:
  static std::map<const TObj*, std::unique_ptr<TImg>>& Pictures() {
    static std::map<const TObj*, std::unique_ptr<TImg>> pictures;
    return pictures;
  }

  static void Paint(TObj& part, TImg& target, const TRect& rect, const TPartTransform& m, int opacity) {
    const TImg* picture = PictureOf(&part);
    if (!picture) return;
    const std::array<double, 6> inverse{m.ia, m.ib, m.ic, m.id, m.ie, m.if_};
    picture->DrawTransformedTo(target, rect, inverse, opacity, 0, 0, m.Sampling);
  }

  TPartPainter PreviousPainter = nullptr;
};
