// The look editors at work: recolouring a photo against making a flat image
// of that size (what the run cache does with every picture), one drag step
// of the colour picker on a full-screen image part with the page repainted
// against the 10 ms tick and one copy of the shown area, and the effect
// preview of a large text part against the 100 ms debounce.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "BenchSupport.h"
#include "MadeOnce.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "parts/PartKinds.h"
#include "parts/TextObjData.h"
#include "storage/FileM.h"
#include "ui/editors/ColorEditDialogF.h"
#include "ui/editors/EffectEditF.h"
#include "ui/editors/ImageRecolour.h"

namespace {

constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// A photo-like picture: smooth colour fields with noise, opaque.
TImg Photo(int width, int height) {
  TImg image(width, height);
  std::mt19937 random(3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t noise = random() & 0x0F;
      const std::uint32_t r = (x * 255 / width) ^ noise, g = (y * 255 / height) ^ noise, b = ((x + y) / 16) & 0xFF;
      image.Pixels[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  return image;
}

void BM_RecolourPhoto(benchmark::State& state) {
  const TImg source = Photo(kPhotoWidth, kPhotoHeight);
  TImg target(source);
  for (auto _ : state) {
    RecolourPixels(source, target, 0x808080, 0x2040C0, false);
    benchmark::DoNotOptimize(target.Pixels[0]);
  }
  SetPixelRate(state, double(kPhotoWidth) * kPhotoHeight);
}

// The peer: a flat image of the photo's size, made and filled.
void BM_FlatImage(benchmark::State& state) {
  for (auto _ : state) {
    TImg flat(kPhotoWidth, kPhotoHeight);
    flat.Fill(0xFF2040C0u);
    benchmark::DoNotOptimize(flat.Pixels[0]);
  }
  SetPixelRate(state, double(kPhotoWidth) * kPhotoHeight);
}

// Two boards of the screen's size: one holding only the photo the picker
// recolours, the other the large text part the effect editor previews.
struct TBoards {
  TFileM files;
  std::unique_ptr<TObj> photoBoard;
  std::unique_ptr<TObj> textBoard;
  TObj* image = nullptr;
  TObj* text = nullptr;
  TBoards() {
    RegisterPartKinds();
    photoBoard = ScreenBoard();
    image = new TObj(photoBoard.get(), "photo", kKindImage, 0);
    image->Width = kScreenWidth, image->Height = kScreenHeight;
    TImg picture = Photo(kScreenWidth, kScreenHeight);
    image->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
    textBoard = ScreenBoard();
    text = new TObj(textBoard.get(), "text", kKindText, 0);
    std::string many;
    for (int line = 0; line < 30; ++line) many += "A large text part of the board, line " + std::to_string(line) + "\r\n";
    text->SetText(many);
    auto* data = text->GetTypeData<TTextObjData>();
    data->SetText(many, 40, nullptr);
    data->Save(nullptr);
  }
  static std::unique_ptr<TObj> ScreenBoard() {
    auto root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
    root->Width = kScreenWidth, root->Height = kScreenHeight;
    return root;
  }
};

// One move of the pointer over the HSB plane while the left button is held,
// then the page drawn again as the board's window does.
void BM_PickerDragStep(benchmark::State& state) {
  TBoards& board = MadeOnce<TBoards>();
  TColorEditDialogF dialog;
  dialog.EditPartColors(board.image);
  dialog.FormShow();
  dialog.HsbImageMouseDown(10, 10, 256, 256);
  TImg page(kScreenWidth, kScreenHeight);
  int x = 10;
  for (auto _ : state) {
    x = x % 240 + 1;
    dialog.HsbImageMouseMove(x, 100, true, 256, 256);
    page.Fill(0xFFFFFFFFu);
    board.photoBoard->Draw(board.photoBoard.get(), page, -1, 1, 1);
    benchmark::DoNotOptimize(page.Pixels[0]);
  }
  dialog.ImageMouseUp();
  dialog.FormHide();
}

// The peer of a drag step: one copy of the area the view shows.
void BM_ShownAreaCopy(benchmark::State& state) {
  const TImg shown = Photo(kScreenWidth, kScreenHeight);
  TImg copy(kScreenWidth, kScreenHeight);
  for (auto _ : state) {
    std::memcpy(copy.Pixels, shown.Pixels, std::size_t{kScreenWidth} * kScreenHeight * 4);
    benchmark::DoNotOptimize(copy.Pixels[0]);
  }
}

// What the effect editor does once its debounce has run out.
void BM_EffectPreview(benchmark::State& state) {
  TBoards& board = MadeOnce<TBoards>();
  TEffectEditF editor;
  editor.SetTargetPart(board.text);
  editor.FormShow();
  editor.WorkEffect.SetDefaults();
  for (auto _ : state) {
    std::unique_ptr<TImg> preview = editor.RunPreview();
    editor.FinishPreview();
    benchmark::DoNotOptimize(preview.get());
  }
  editor.CancelBtnClick();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("RecolourPhoto", BM_RecolourPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("FlatImage", BM_FlatImage)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("PickerDragStep", BM_PickerDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("ShownAreaCopy", BM_ShownAreaCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("EffectPreview", BM_EffectPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
  return RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto recolour = reporter.Against("RecolourPhoto/real_time", "FlatImage/real_time"))
      std::printf("\nrecolouring a 4000 x 3000 photo relative to a flat image of that size (time ratio): %.1f\n",
                  recolour->Ratio());
    // Times are in milliseconds.
    if (const auto drag = reporter.Time("PickerDragStep/real_time")) {
      std::printf("one picker drag step with repaint relative to the 10 ms tick: %.2f\n", *drag / 10.0);
      if (const auto copy = reporter.Time("ShownAreaCopy/real_time")) {
        const double ratio = *drag / *copy;
        std::printf("one picker drag step with repaint relative to one copy of the shown area: %.1f\n", ratio);
        PrintGoal("colour picker: a drag step with repaint of a 1920 x 1080 image part below 10 ms and within 10 x a copy",
                  Figure(*drag, 2, "ms"), "memcpy of the shown area " + Figure(*copy, 2, "ms"), ratio,
                  *drag < 10.0 && ratio <= 10.0);
      }
    }
    std::printf("load %s\n", MachineLoad().c_str());
    if (const auto preview = reporter.Time("EffectPreview/real_time"))
      std::printf("effect preview of a large text part relative to the 100 ms debounce: %.2f\n", *preview / 100.0);
  });
}
