// The frame stream of a screen recording ("*TempData") is read back into
// pages, patches and the pointer's places: any bytes must build a part
// without a fault, reading nothing beyond the stream and no row outside the
// picture.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/Img.h"
#include "media/MediaKinds.h"
#include "media/capture/CaptureRecord.h"
#include "media/capture/RecordingBuilder.h"
#include "model/Obj.h"
#include "parts/PartKinds.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM fileM(64);
  static const bool registered = (RegisterPartKinds(), RegisterMediaKinds(), true);
  (void)registered;
  if (size < 3) return 0;
  // The first bytes choose the picture's size and what follows the pointer.
  const int width = 1 + data[0] % 64, height = 1 + data[1] % 48;
  TRecordingBuild build;
  build.area = {data[2], data[2], data[2] + width, data[2] + height};
  build.cursorListIndex = data[2] % 5;
  build.mousePartIndex = (data[2] / 5) % 5;
  auto arrow = std::make_shared<TImg>(1 + data[2] % 40, 1 + data[0] % 70);
  build.shapes = {{}, {arrow, data[1] % 40, data[2] % 120}};
  constexpr TCapturePixelBits kFormats[] = {TCapturePixelBits::Bits15, TCapturePixelBits::Bits16,
                                            TCapturePixelBits::Bits24, TCapturePixelBits::Bits32};
  build.pixelBits = kFormats[(data[0] / 64) % 4];
  auto mouse = std::make_unique<TObj>(nullptr, "ﾏｳｽ（音入り）", kKindImage, -1);
  mouse->InsertPage(1, "", -1);
  new TObj(mouse.get(), "Click", kKindSound, 0);
  build.mouseTemplate = mouse.get();

  auto board = std::make_unique<TObj>(nullptr, "Board", kKindImage, -1);
  TObj* part = new TObj(board.get(), "Image", kKindImage, 0);
  part->SetSize(width, height, nullptr);
  TVFile frames(fileM.ScratchFile(), "*TempData");
  frames.Clear();
  frames.Write(data + 3, static_cast<int32_t>(size - 3));
  BuildScreenRecordingPart(part, frames, build);
  if (part->PageCount() > static_cast<int>(size / 32) * 2 + 2) __builtin_trap();
  frames.Clear();
  return 0;
}
