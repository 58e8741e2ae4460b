/*
 * Builds the recording mouse part from the mouse subfolder of the default art folder: mouse0.png
 * to mouse3.png become one page each, the first also giving the part's size, and a 16x16 local
 * sound child loads click.wav. A missing image type data or any image that fails to load returns
 * null; the wave import's result is not checked.
 */
#include "ui/capture/BuiltInMousePart.h"

#include "core/CursorDM.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "media/sound/SoundObjData.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"

namespace {

constexpr int kButtonStates = 4;
constexpr int kClickSize = 16;

}  // namespace

std::unique_ptr<TObj> OpenBuiltInMousePart() {
  const std::string folder = TCursorDM::DefaultArtFolder() + "/mouse/";
  auto mouse = std::make_unique<TObj>(nullptr, "ﾏｳｽ（音入り）", kKindImage, -1);
  auto* frames = mouse->GetTypeData<TImageObjData>();
  if (!frames) return nullptr;
  for (int state = 0; state < kButtonStates; ++state) {
    TImg picture(1, 1);
    if (!LoadPngFile(picture, folder + "mouse" + std::to_string(state) + ".png")) return nullptr;
    if (state == 0) mouse->SetSize(picture.Width, picture.Height, nullptr);
    if (state > 0) mouse->InsertPage(state, "", -1);
    frames->SetFrameImage(state, &picture, nullptr);
  }
  auto* click = new TObj(mouse.get(), "Click", kKindSound, 0);
  click->SetSize(kClickSize, kClickSize, nullptr);
  click->Local = 1;
  if (auto* sound = click->GetTypeData<TSoundObjData>()) sound->ImportWaveFile(folder + "click.wav", 0);
  return mouse;
}
