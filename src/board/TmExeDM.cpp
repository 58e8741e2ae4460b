#include "board/TmExeDM.h"

#include "model/Obj.h"

TTmExeDM* TmExeDM = nullptr;

TTmExeDM::TTmExeDM() { TmExeDM = this; }

TTmExeDM::~TTmExeDM() {
  if (TmExeDM == this) TmExeDM = nullptr;
}
