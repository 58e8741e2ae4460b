#include "script/RunTrace.h"

#include <algorithm>

#include "script/ExecDM.h"
#include "script/PrintF.h"

std::vector<TProgF::TTraceLevel> ActiveTraceLevels(const TExecDM& machine) {
  std::vector<TProgF::TTraceLevel> levels;
  // A run's frame lies at the stack height it started at; every active one
  // is below the top.
  const int top = std::min(machine.StackTop, TExecDM::kSlotCount);
  for (int h = 0; h < top; ++h) {
    const auto at = static_cast<std::size_t>(h);
    TObj* part = machine.FramePart[at];
    if (!part) continue;
    levels.push_back({part, machine.FrameStatement[at], machine.FrameSource[at], machine.FrameVariable[at],
                      machine.FrameCause[at]});
  }
  return levels;
}

void PrintRunTrace(const TExecDM& machine, const std::string& suffix) {
  if (!ProgF || !PrintF) return;
  for (const std::string& line : ProgF->RunErrorTrace(ActiveTraceLevels(machine), suffix)) PrintF->AddLine(line);
}
