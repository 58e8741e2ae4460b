#pragma once

#include <cstddef>

#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/RunServices.h"

// Runs the statement an event table entry names, for cause, under the run
// root; a handler that is gone or lacks the statement is reported instead.
inline void RunEventStatement(const TEventEntry& entry, TObj* runRoot, int cause) {
  TObj* part = entry.Handler.Get();
  if (!part || static_cast<std::size_t>(entry.Statement) >= part->Code.size()) {
    PrintPartMessage(part, "関係式の呼び出しｴﾗｰが発生しました。");
    return;
  }
  ProgramHost().Run(part, entry.Statement, runRoot, cause);
}
