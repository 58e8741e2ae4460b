#include "net/Net.h"

#include <algorithm>

TNetF* NetF = nullptr;

TNetF::TNetF() { NetF = this; }

TNetF::~TNetF() {
  if (NetF == this) NetF = nullptr;
}

void TNetF::AddChangedPart(TObj* part) {
  if (!part || State == 0) return;
  if (std::none_of(ChangedParts.begin(), ChangedParts.end(), [part](const TObjRef& listed) { return listed.Get() == part; }))
    ChangedParts.emplace_back(part);
}
