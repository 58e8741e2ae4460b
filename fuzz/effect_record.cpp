// Effect records come from boards: any bytes must read without a fault, and
// whatever they hold must then apply to a picture without one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BoardFuzzing.h"
#include "FuzzedStream.h"
#include "core/Effect.h"
#include "core/Img.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPFile* scratch = FuzzScratch();
  TVFile& stream = FuzzedStream(data, size);
  TEffect effect(&stream);

  // What was read is written and read again unchanged.
  TVFile saved(scratch, "*saved");
  saved.Clear();
  effect.Save(saved);
  saved.Seek(0);
  TEffect again(&saved);
  TVFile savedAgain(scratch, "*again");
  savedAgain.Clear();
  again.Save(savedAgain);
  if (WholeStream(saved) != WholeStream(savedAgain)) __builtin_trap();

  // Every effect on, on a small picture, with the settings as read.
  effect.FrameOn = effect.ShadowOn = effect.BlurOn = effect.ColorOn = effect.DeformOn = true;
  effect.Scale = size > 0 ? data[0] % 4 : 1;
  TImg image(7, 5);
  for (int i = 0; i < 35; ++i) image.Pixels[i] = i % 3 ? 0xFF000000u | (i * 0x050A0F) : 0;
  effect.Apply(image);
  return 0;
}
