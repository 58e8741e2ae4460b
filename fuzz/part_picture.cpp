// Picture streams of image and executable parts from a board: the bytes
// become a frame of an image part (13 x 7) and the picture of an
// executable part (7 x 13), which are then painted, read, compared,
// resized and compressed.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "BoardFuzzing.h"
#include "ProgramStart.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// Draws the part into a fresh 32 x 32 image over its whole bounds. An angle of 0 passes a default
// transform; any other angle builds a rotation scaled by 1.3 with fc set to 0.5, e.g. 0.7 gives fa
// = fe ≈ 0.994, fb ≈ 0.837 and fd ≈ -0.837. InvertForward runs only after these fields are set.
void Paint(TObj& part, double angle) {
  TImg target(32, 32);
  TPartTransform transform;
  transform.fa = transform.fe = std::cos(angle) * 1.3;
  transform.fb = std::sin(angle) * 1.3;
  transform.fd = -transform.fb;
  transform.fc = 0.5;
  transform.InvertForward();
  part.DrawPart(target, target.Bounds, angle == 0 ? TPartTransform{} : transform, part.Parent, 1, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM* files = new TFileM;
  (void)files;
  if (size > (1 << 20)) return 0;
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* image = new TObj(&root, "img", kKindImage, 0);
  image->Width = 13, image->Height = 7;
  image->InsertPage(1, "", -1);
  image->InsertPage(2, "", -1);
  TObj* exe = new TObj(&root, "exe", kKindExe, 0);
  exe->Width = 7, exe->Height = 13;
  TPFile& file = *root.GetPFile();
  // Frame 0 is 13 * 7 * 4 = 364 bytes of 0xFF, the exact size of the 13 x 7 part at four bytes a
  // pixel. Frame 1 is the fuzz input and frame 2 is empty, so later frame comparisons meet a full,
  // a fuzzed and an empty stream.
  const std::vector<std::uint8_t> red(13 * 7 * 4, 0xFF);
  PutStream(file, "r/img!0", red.data(), red.size());
  PutStream(file, "r/img!1", data, size);
  PutStream(file, "r/img!2", nullptr, 0);
  PutStream(file, "r/exe!0", data, size);

  TImageObjData& frames = *image->GetTypeData<TImageObjData>();
  TExeObjData& picture = *exe->GetTypeData<TExeObjData>();
  // Each position sets PagePos and CurPage together so that frames 0, 1 and 2 are each painted and
  // sampled in turn.
  for (double position : {0.0, 1.0, 2.0}) {
    image->PagePos = position;
    image->CurPage = static_cast<std::int32_t>(position);
    Paint(*image, 0);
    Paint(*image, 0.7);
    frames.GetPixel(3, 3);
  }
  Paint(*exe, 0);
  Paint(*exe, 0.7);
  picture.GetPixel(1, 1);
  picture.GetContentRect();
  // The loop runs n over 0, 1 and 2, so IsSameAsNextFrame(2) asks about the last frame, which has
  // no next frame.
  for (int n = 0; n < 3; ++n) {
    frames.IsSameAsNextFrame(n);
    frames.IsTransparentFrame(n);
  }
  frames.GetContentRect();
  std::vector<std::string> names;
  frames.StoreContent(60, names);
  picture.StoreContent(60, names);
  frames.CompressImages(40);
  picture.CompressImages(40);
  // Bounds are changed last, after storing and compression, and the new rectangles reach into
  // negative coordinates.
  frames.SetBounds(TRect{-8, -2, 8, 5});
  picture.SetBounds(TRect{-5, -5, 5, 5});
  return 0;
}
