/*
 * Draws one frame of a page transition. ApplyEffect reads the class and variant from the effect
 * word, drops a source that cannot be used, and finishes outright near the end of the transition.
 * A random class or variant is settled through a choice word kept per part, or through the preview
 * word. Dispatch then hands the frame to the routine for the class. GetVariantNames fills its name
 * lists on first use, and AnimEffectDM returns the one process-wide instance.
 */
#include "ui/editors/AnimEffectDM.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "core/Img.h"
#include "model/Obj.h"
#include "ui/editors/PageEffects.h"

namespace {

// Progress at or below this counts as none, so the target keeps the old picture untouched.
constexpr double kNoProgress = 1e-10;
// At or above this the frame is final: the source is copied in or the target is cleared, and no
// effect routine runs.
constexpr double kDone = 0.999;
// Variant counts of classes 1 to 4, indexed by class - 1. Each name list holds one entry more, the
// random entry, so picking it gives a variant equal to the count, which ApplyEffect resolves at
// random.
constexpr std::array<int, 4> kVariantCounts{12, 8, 8, 4};
// A random class: scroll 3/8, wipe and shape 2/8 each, blend 1/8.
constexpr std::array<int, 8> kRandomClasses{1, 1, 1, 2, 2, 3, 3, 4};
// Scroll variants from here on move the old picture away.
constexpr int kFirstSlideAway = 4;

constexpr int kLastClass = static_cast<int>(TEffectClass::Random);

// A source is used only when its geometry is identical to the target's; this is what lets the
// final memcpy copy exactly target's pixel count.
bool SameShape(const TImg& a, const TImg& b) {
  return a.HasPixels() && b.HasPixels() && a.Width == b.Width && a.Height == b.Height && a.Bounds == b.Bounds &&
         a.Area == b.Area;
}

void Dispatch(TImg& target, const TImg& source, int effectClass, int variant, double d) {
  switch (static_cast<TEffectClass>(effectClass)) {
    case TEffectClass::Scroll:
      // Variants 0-3 push; from 4 on they slide away, renumbered from 0 (variant 6 becomes
      // slide-away 2).
      if (variant < kFirstSlideAway)
        ApplyPush(target, source, variant, d);
      else
        ApplySlideAway(target, source, variant - kFirstSlideAway, d);
      break;
    case TEffectClass::Wipe: ApplyWipe(target, source, static_cast<TWipe>(variant), d); break;
    case TEffectClass::ShapeWipe: ApplyShapeWipe(target, source, static_cast<TShapeWipe>(variant), d); break;
    case TEffectClass::BlendDissolve:
      ApplyBlendOrDissolve(target, source, static_cast<TBlendDissolve>(variant), d);
      break;
    case TEffectClass::None:
    case TEffectClass::Random: break;
  }
}

}  // namespace

int EffectVariantCount(int effectClass) {
  return effectClass >= 1 && effectClass <= 4 ? kVariantCounts[static_cast<size_t>(effectClass - 1)] : 0;
}

// The choice word packs the last progress (bits 24-31), the previous progress (16-23), the class
// (8-15) and the variant (0-7), with progress counted in hundredths (d = 0.456 gives 45). A cached
// choice is reused while progress keeps the same direction: last 40 and previous 30 reuse it at
// 45, but draw again at 35.
void TAnimEffectDM::ResolveRandom(std::uint32_t& choice, int& effectClass, int& variant, double d) {
  const auto g = static_cast<std::uint32_t>(std::trunc(d * 100));
  const std::uint32_t last = choice >> 24, previous = (choice >> 16) & 0xFF;
  const int cached = static_cast<int>((choice >> 8) & 0xFF);
  const int cachedVariant = static_cast<int>(choice & 0xFF);
  const bool sameDirection = (last >= previous && g >= last) || (last <= previous && g <= last);
  if (cached != 0 && cachedVariant < EffectVariantCount(cached) && sameDirection) {
    effectClass = cached;
    variant = cachedVariant;
    // When progress has not moved, the older sample is kept so that the direction stays known.
    const std::uint32_t p = last == g ? previous : last;
    choice = g << 24 | p << 16 | std::uint32_t(effectClass) << 8 | std::uint32_t(variant);
    return;
  }
  if (effectClass == kLastClass) {
    effectClass = kRandomClasses[Random() % kRandomClasses.size()];
    variant = static_cast<int>(Random() % static_cast<std::uint32_t>(EffectVariantCount(effectClass)));
  } else {
    variant = static_cast<int>(Random() % static_cast<std::uint32_t>(EffectVariantCount(effectClass)));
  }
  // A fresh draw stores g as both last and previous, so the next call reuses the draw whichever
  // way progress moves.
  choice = g << 24 | g << 16 | std::uint32_t(effectClass) << 8 | std::uint32_t(variant);
}

void TAnimEffectDM::ApplyEffect(TImg& target, TImg* source, std::uint32_t word, double d, TObj* part) {
  int effectClass = static_cast<int>((word >> 16) & 0xFF);
  int variant = static_cast<int>((word >> 8) & 0xFF);
  if (effectClass == 0 || !(d > kNoProgress) || !target.HasPixels()) return;
  if (source && (source == &target || !SameShape(target, *source))) source = nullptr;
  // A one-page part under any class but 1 ends cleared to 0; otherwise the source replaces the
  // target at 4 bytes a pixel.
  if (d >= kDone) {
    if (part && part->PageCount() == 1 && effectClass != 1)
      target.Fill(0);
    else if (source)
      std::memcpy(target.Pixels, source->Pixels, size_t(target.Width) * size_t(target.Height) * 4);
    return;
  }
  if (effectClass > kLastClass) return;
  if (effectClass == kLastClass || variant >= EffectVariantCount(effectClass)) {
    // Keeping the choice on the part lets each part's transition hold one draw; without a part,
    // all previews share one word.
    std::uint32_t& choice = part ? part->RandomEffectChoice : PreviewChoice;
    ResolveRandom(choice, effectClass, variant, d);
  }
  // Without a source the part's own picture is the new one too: the scrolls
  // wrap it around, the other classes change nothing yet.
  std::unique_ptr<TImg> own;
  if (!source) {
    own = std::make_unique<TImg>(target);
    if (!own->HasPixels()) return;
    source = own.get();
  }
  Dispatch(target, *source, effectClass, variant, d);
}

const std::vector<std::string>* TAnimEffectDM::GetVariantNames(int index) {
  if (index < 0 || index >= static_cast<int>(VariantNames.size())) return nullptr;
  if (VariantNames[0].empty()) {
    VariantNames = {{
        {"0:右から左", "1:左から右", "2:下から上", "3:上から下", "4:左へ移動", "5:右へ移動", "6:上へ移動",
         "7:下へ移動", "8:左下へ移動", "9:右下へ移動", "10:左上へ移動", "11:右上へ移動", "12:ランダム"},
        {"0:右から左", "1:左から右", "2:下から上", "3:上から下", "4:中央から左右", "5:左右から中央",
         "6:中央から上下", "7:上下から中央", "8:ランダム"},
        {"0:四角(外側から）", "1:四角(内側から）", "2:円(外側から）", "3:円(内側から）", "4:十字(外側から）",
         "5:十字(内側から）", "6:時計(時計周り）", "7:時計(反時計周り）", "8:ランダム"},
        {"0:合成（平均）", "1:モザイク（小）", "2:モザイク（中）", "3:モザイク（大）", "4:ランダム"},
    }};
  }
  return &VariantNames[static_cast<size_t>(index)];
}

TAnimEffectDM& AnimEffectDM() {
  // Never freed: parts that other statics free at exit may still paint.
  static TAnimEffectDM* const instance = new TAnimEffectDM;
  return *instance;
}
