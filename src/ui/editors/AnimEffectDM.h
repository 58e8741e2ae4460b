#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/PageEffectHost.h"

class TImg;
class TObj;

// The effect module of page transitions: draws one frame of a part's
// transition given its page-effect word (time bits 0-7, variant bits 8-15,
// class bits 16-23) and the progress d. One instance serves the process
// (AnimEffectDM()); the program registers it as the part tree's effect host.
class TAnimEffectDM final : public TPageEffectHost {
 public:
  // target holds the old picture and is changed in place; source, when
  // given, holds the new one with target's size, bounds and area (a source
  // that does not match is taken as none). part, when given, keeps the
  // random choice of its transition.
  void ApplyEffect(TImg& target, TImg* source, std::uint32_t word, double d, TObj* part) override;

  // The variant names of class index + 1 for index 0 to 3; none otherwise.
  const std::vector<std::string>* GetVariantNames(int index);

  // The random choice of transitions drawn without a part (the preview).
  std::uint32_t PreviewChoice = 0;

  // Replaces the random generator (tests seed it).
  void Seed(std::uint32_t seed) { Random.seed(seed); }

 private:
  // Resolves a random class (1-5) or variant through the choice word.
  void ResolveRandom(std::uint32_t& choice, int& effectClass, int& variant, double d);

  std::array<std::vector<std::string>, 4> VariantNames;
  std::mt19937 Random;
};

TAnimEffectDM& AnimEffectDM();

// The number of variants of classes 1 to 4; 0 for any other class.
int EffectVariantCount(int effectClass);
