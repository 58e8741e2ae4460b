#include "net/Net.h"

TNetF* NetF = nullptr;

TNetF::TNetF() { NetF = this; }

TNetF::~TNetF() {
  if (NetF == this) NetF = nullptr;
}
