#include "board/TmExeDM.h"

TTmExeDM* TmExeDM = nullptr;

TTmExeDM::TTmExeDM() { TmExeDM = this; }

TTmExeDM::~TTmExeDM() {
  if (TmExeDM == this) TmExeDM = nullptr;
}
