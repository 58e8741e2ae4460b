// The run engine's faces reach the one engine of the process, or while none
// exists a stand-in that answers as a process without one.

#include "script/AbsentRunEngine.h"
#include "script/run/SimMain.h"

namespace {

// Never freed: what other statics free at exit may still ask it.
TAbsentRunEngine& Absent() {
  static TAbsentRunEngine* const absent = new TAbsentRunEngine;
  return *absent;
}

template <class TFace>
TFace& EngineOrAbsent() {
  if (SimMainF) return *SimMainF;
  return Absent();
}

}  // namespace

TRunSelection& RunSelection() { return EngineOrAbsent<TRunSelection>(); }
TRunControl& RunControl() { return EngineOrAbsent<TRunControl>(); }
TPartAnimation& PartAnimation() { return EngineOrAbsent<TPartAnimation>(); }
TPartVisibility& PartVisibility() { return EngineOrAbsent<TPartVisibility>(); }
TRunPointer& RunPointer() { return EngineOrAbsent<TRunPointer>(); }
TRunStatements& RunStatements() { return EngineOrAbsent<TRunStatements>(); }
