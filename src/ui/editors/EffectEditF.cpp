/*
 * Edits a text part's image effect on a work copy and writes it back into the part only on OK.
 * FormShow loads the stored effect stream into WorkEffect, LoadControls keeps its modes and bar
 * values in range, and every change sets PreviewWanted so that the view calls RunPreview. Busy
 * marks a running preview: an OK or a close that arrives then is only flagged as pending, and
 * FinishPreview carries it out once the preview ends. One editor serves the whole process through
 * EffectEditF(), and LastTab carries the chosen tab from one opening to the next.
 */
#include "ui/editors/EffectEditF.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/EngineHost.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/TextObjData.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

std::unique_ptr<TEffectEditF> Shared;

constexpr double kMinScale = 0.01;
constexpr double kMaxScale = 5;
constexpr int kChecker = 8;
// The two colours of the preview's checkerboard squares, kChecker pixels on a side, laid under the
// rendered part in RunPreview.
constexpr std::uint32_t kCheckerDark = 0xFFF0F0F0;
constexpr std::uint32_t kCheckerLight = 0xFFFFFFFF;

std::string EffectStreamName(const TObj& part) { return part.GetPath() + "!Effect"; }

TTextObjData* TextOf(TObj* part) {
  return part && part->Kind == kKindText ? part->GetTypeData<TTextObjData>() : nullptr;
}

// A non-finite value becomes 0 before clamping, so NaN in a bar ranged 0 to 200 gives 0, and 300
// gives 200.
void Clamp(std::array<double, 4>& params, const std::array<TEffectEditF::TBar, 4>& bars) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    const double value = std::isfinite(params[i]) ? params[i] : 0;
    params[i] = std::clamp(value, static_cast<double>(bars[i].Min), static_cast<double>(bars[i].Max));
  }
}

}  // namespace

int TEffectEditF::LastTab = 0;

double TEffectEditF::FittingScale(int clientWidth, int clientHeight, int partWidth, int partHeight) {
  if (partWidth <= 0 || partHeight <= 0) return 0;
  const double fit = std::min(static_cast<double>(clientWidth) / partWidth, static_cast<double>(clientHeight) / partHeight);
  // Truncated, not rounded, to hundredths: a 1000 by 400 part in a 333 by 300 box fits at
  // min(0.333, 0.75), which gives 0.33.
  return std::clamp(std::trunc(fit * 100) / 100, kMinScale, kMaxScale);
}

const std::array<TEffectEditF::TBar, 4>& TEffectEditF::ColorBars(int mode) {
  static const std::array<std::array<TBar, 4>, 5> bars{{
      {{{"透明度増分", -255, 255, 0}, {"赤増分", -255, 255, 0}, {"緑増分", -255, 255, 0}, {"青増分", -255, 255, 0}}},
      {{{"透明度倍率", 0, 200, 100}, {"赤倍率", 0, 200, 100}, {"緑倍率", 0, 200, 100}, {"青倍率", 0, 200, 100}}},
      {{{"色相倍率", 0, 200, 100}, {"色相増分", 0, 360, 0}, {"", 0, 200, 0}, {"", 0, 200, 0}}},
      {{{"彩度倍率", 0, 200, 100}, {"彩度増分", -100, 100, 0}, {"", 0, 200, 0}, {"", 0, 200, 0}}},
      {{{"明度倍率", 0, 200, 100}, {"明度増分", -100, 100, 0}, {"", 0, 200, 0}, {"", 0, 200, 0}}},
  }};
  // Modes outside 0 to 4 take the nearest table; modes 2 to 4 use only the first two bars, and the
  // unlabelled ones reset to 0.
  return bars[static_cast<std::size_t>(std::clamp(mode, 0, 4))];
}

const std::array<TEffectEditF::TBar, 4>& TEffectEditF::TransBars(int kind) {
  static const std::array<std::array<TBar, 4>, 3> bars{{
      {{{"傾き", 0, 100, 0}, {"Ｘ拡大", 0, 100, 0}, {"", 0, 100, 0}, {"", 0, 100, 0}}},
      {{{"Ｘ傾き", 0, 100, 0}, {"Ｙ傾き", 0, 100, 0}, {"Ｘ拡大", 0, 100, 0}, {"Ｙ拡大", 0, 100, 0}}},
      {{{"Ｘ周期", 0, 100, 0}, {"Ｘ振幅", 0, 100, 0}, {"Ｙ周期", 0, 100, 0}, {"Ｙ振幅", 0, 100, 0}}},
  }};
  // Kinds outside 0 to 2 take the nearest table; every deformation bar runs from 0 to 100 and
  // resets to 0, which matches ResetTransBtnClick filling them with 0.
  return bars[static_cast<std::size_t>(std::clamp(kind, 0, 2))];
}

int TEffectEditF::NumberOf(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  const long long value = std::strtoll(start, &end, 10);
  // strtoll skips leading blanks and stops at the first non-digit, so " 12px" gives 12 and "px"
  // gives 0; larger values are clamped to plus or minus 2147483647.
  if (end == start) return 0;
  return static_cast<int>(std::clamp<long long>(value, -2147483647LL, 2147483647LL));
}

void TEffectEditF::SetTargetPart(TObj* part) {
  TargetPart = part;
  // A new target drops any preview state and any pending OK or close left over from the last
  // opening.
  Busy = OkPending = ClosePending = false;
}

bool TEffectEditF::FormShow() {
  Closed = OkPressed = PreviewWanted = false;
  TObj* part = TargetPart.Get();
  if (!TextOf(part)) {
    // Only text parts carry an effect the editor can store.
    Closed = true;
    return false;
  }
  Caption = "文字の枠や影の設定 - " + part->Name;
  WorkEffect = TEffect();
  // Without a stored, non-empty effect stream, the default effect set just above stays as the work
  // copy.
  if (TPFile* file = part->GetPFile(); file && file->Exists(EffectStreamName(*part))) {
    TVFile stream(file, EffectStreamName(*part));
    if (stream.Size() > 0) {
      stream.Seek(0);
      WorkEffect = TEffect(&stream);
    }
  }
  Tab = LastTab;
  // The page that the preview renders: the part's page position cut to an integer, with a
  // non-finite position giving 0.
  StartPage = std::isfinite(part->PagePos) ? static_cast<int>(std::clamp(part->PagePos, -1e9, 1e9)) : 0;
  LoadControls();
  return true;
}

void TEffectEditF::LoadControls() {
  // The modes are clamped first, so the parameters below are checked against the ranges of the
  // mode actually in use.
  WorkEffect.ColorMode = std::clamp(WorkEffect.ColorMode, 0, 4);
  WorkEffect.DeformMode = std::clamp(WorkEffect.DeformMode, 0, 2);
  Clamp(WorkEffect.ColorParams, ColorBars(WorkEffect.ColorMode));
  Clamp(WorkEffect.DeformParams, TransBars(WorkEffect.DeformMode));
  // The bars hold whole positions.
  for (double& p : WorkEffect.ColorParams) p = std::trunc(p);
  for (double& p : WorkEffect.DeformParams) p = std::trunc(p);
  ParamDataChange();
}

void TEffectEditF::ParamDataChange() { PreviewWanted = true; }

void TEffectEditF::SelectDataChange() { LoadControls(); }

void TEffectEditF::ResetEffectBtnClick() {
  // Only the frame, shadow and blur settings go back to their defaults; the colour and deformation
  // modes and bars are kept.
  const TEffect defaults;
  TEffect& e = WorkEffect;
  e.ShadowOn = defaults.ShadowOn;
  e.ShadowAngle = defaults.ShadowAngle;
  e.ShadowDistance = defaults.ShadowDistance;
  e.ShadowOpacity = defaults.ShadowOpacity;
  e.ShadowColorSet = defaults.ShadowColorSet;
  e.ShadowColor = defaults.ShadowColor;
  e.FrameOn = defaults.FrameOn;
  e.FrameOuterWidth = defaults.FrameOuterWidth;
  e.FrameInnerWidth = defaults.FrameInnerWidth;
  e.FrameLight = defaults.FrameLight;
  e.FrameBlur = defaults.FrameBlur;
  e.FrameColorSet = defaults.FrameColorSet;
  e.FrameColor = defaults.FrameColor;
  e.FrameHollow = defaults.FrameHollow;
  e.BlurOn = defaults.BlurOn;
  e.BlurRadius = defaults.BlurRadius;
  e.BlurRate = defaults.BlurRate;
  ParamDataChange();
}

void TEffectEditF::ResetColorBtnClick() {
  const auto& bars = ColorBars(WorkEffect.ColorMode);
  for (std::size_t i = 0; i < bars.size(); ++i) WorkEffect.ColorParams[i] = bars[i].Reset;
  ParamDataChange();
}

void TEffectEditF::ResetTransBtnClick() {
  WorkEffect.DeformParams.fill(0);
  ParamDataChange();
}

std::unique_ptr<TImg> TEffectEditF::RunPreview() {
  TObj* part = TargetPart.Get();
  TTextObjData* data = TextOf(part);
  if (Busy || !data) {
    // While a preview runs, the request stays wanted so that it is tried again afterwards; with no
    // text part it is dropped.
    PreviewWanted = Busy;
    return nullptr;
  }
  PreviewWanted = false;
  if (part->Width <= 0 || part->Height <= 0) return nullptr;
  Busy = true;
  const TObjRef alive = part;
  const double page = part->PagePos;
  // The part is rendered at StartPage, and its own page position is put back afterwards only when
  // the reference still holds the part.
  part->PagePos = StartPage;
  const TRect box{0, 0, part->Width, part->Height};
  TImg rendered(box);
  std::unique_ptr<TImg> shown;
  if (rendered.HasPixels()) {
    data->Render(&rendered);
    WorkEffect.Scale = 1;
    WorkEffect.Apply(rendered);
    shown = std::make_unique<TImg>(box);
    if (shown->HasPixels()) {
      // Row-major fill: a pixel is light when its square's column index plus row index is odd, so
      // x 10, y 3 gives 1 plus 0, a light pixel.
      for (int y = 0; y < shown->Height; ++y)
        for (int x = 0; x < shown->Width; ++x)
          shown->Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shown->Width) + static_cast<std::size_t>(x)] =
              ((x / kChecker + y / kChecker) % 2) ? kCheckerLight : kCheckerDark;
      rendered.DrawTo(*shown, box, 255);
    } else {
      shown.reset();
    }
  }
  if (alive) part->PagePos = page;
  // Runs an OK or a close that was requested while this preview was busy.
  FinishPreview();
  return shown;
}

void TEffectEditF::FinishPreview() {
  Busy = false;
  if (OkPending) {
    OkPending = false;
    OkBtnClick();
  } else if (ClosePending) {
    ClosePending = false;
    FormClose();
  }
}

void TEffectEditF::OkBtnClick() {
  TObj* part = TargetPart.Get();
  TTextObjData* data = TextOf(part);
  if (!data) return;
  // The flags are set before the Busy check, so an OK deferred during a preview has already marked
  // the part.
  part->SetChangeFlags(static_cast<std::uint8_t>(part->ChangeFlags | 0x73));
  if (Busy) {
    OkPending = true;
    return;
  }
  OkPressed = true;
  // The part as it was, for undo and sharing.
  std::unique_ptr<TObj> before(TObj::CreateCopy(nullptr, part, false, -1));
  if (TPFile* file = part->GetPFile()) {
    TVFile stream(file, EffectStreamName(*part));
    // The stream is cleared before saving, so no bytes of a longer old effect remain after the new
    // one.
    stream.Clear();
    WorkEffect.Save(stream);
  }
  const TObjRef alive = part;
  data->Render(nullptr);
  // If rendering removed the part, nothing is reported and the editor is not closed here.
  if (!alive) return;
  part->SetChangeFlags(static_cast<std::uint8_t>(part->ChangeFlags | 0x73));
  PartChangeReports().NotifyPartReplace(before.get(), part, -1, nullptr);
  // The effect is one step of its own to undo.
  RunStepReports().MarkUndoStep();
  FormClose();
  BoardPresenter().SetPending();
}

void TEffectEditF::CancelBtnClick() { FormClose(); }

bool TEffectEditF::FormCloseQuery() {
  if (!Busy) return true;
  // The refused close is remembered and done by FinishPreview when the preview ends.
  ClosePending = true;
  return false;
}

void TEffectEditF::FormClose() {
  // The tab is kept within 0 to 2 before it is stored for the next opening.
  LastTab = std::clamp(Tab, 0, 2);
  PreviewWanted = false;
  Closed = true;
}

TEffectEditF& EffectEditF() {
  if (!Shared) Shared = std::make_unique<TEffectEditF>();
  return *Shared;
}

void ShowEffectEditor(TObj* part) {
  TEffectEditF& form = EffectEditF();
  form.SetTargetPart(part);
  if (!form.FormShow()) return;
  form.ShowModal();
  // A modal loop that ends without FormClose still gets it, so LastTab is saved.
  if (!form.Closed) form.FormClose();
}
