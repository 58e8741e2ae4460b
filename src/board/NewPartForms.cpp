/*
 * Hands out the forms the program registered, or otherwise a fallback whose every form makes
 * nothing; registering nullptr brings the fallback back.
 */
#include "board/NewPartForms.h"

namespace {

class TNoNewPartForms final : public TNewPartForms {
 public:
  void EditNewSound(TObj*) override {}
  TObj* MakeTable(TObj*) override { return nullptr; }
  TObj* CaptureScreen(TObj*) override { return nullptr; }
  TObj* CutScreen(TObj*) override { return nullptr; }
};

TNoNewPartForms NoForms;
TNewPartForms* Registered = nullptr;

}  // namespace

void SetNewPartForms(TNewPartForms* forms) { Registered = forms; }

// Looked up on each call, so parts made after a later SetNewPartForms use the forms registered
// then.
TNewPartForms& NewPartForms() { return Registered ? *Registered : NoForms; }
