#pragma once

#include <cstdint>

class TImg;
class TObj;

// The appearance effects of page transitions, which the part editors' effect
// module provides and registers at start-up. The painters of text, image,
// table and illustration parts hand it their picture while a transition runs
// on the part. Until a module is registered (and in the part tree's own
// tests) the picture is left as it is.
class TPageEffectHost {
 public:
  virtual ~TPageEffectHost() = default;

  // Draws source into target with the effect of the page-effect word at
  // progress (0 … 1), or applies the effect to target in place when no
  // source is given.
  virtual void ApplyEffect(TImg& target, TImg* source, std::uint32_t word, double progress, TObj* part) = 0;
};

TPageEffectHost& PageEffectHost();
// Registering none goes back to no effects.
void SetPageEffectHost(TPageEffectHost* host);

// Passes the part's picture through its page transition when one is under
// way (an active page effect and a blend factor above 1e-10); otherwise the
// picture is left alone.
void ApplyPageTransition(TObj& part, TImg& picture);
