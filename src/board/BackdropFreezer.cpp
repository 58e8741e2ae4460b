#include "board/BackdropFreezer.h"

namespace {

// Without a window nothing shows behind a page.
class TNoBackdropFreezer final : public TBackdropFreezer {
 public:
  void FreezeCurrentPage() override {}
};

TNoBackdropFreezer NoWindow;
TBackdropFreezer* Current = &NoWindow;

}  // namespace

TBackdropFreezer& BackdropFreezer() { return *Current; }
void SetBackdropFreezer(TBackdropFreezer* freezer) { Current = freezer ? freezer : &NoWindow; }
