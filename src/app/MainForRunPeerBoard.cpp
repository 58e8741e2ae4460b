// Keeping the shown board before a board from another board takes its place.

#include "app/MainForRun.h"
#include "script/RunServices.h"

bool TMainForRunF::KeepBoardBeforePeerReplace() {
  if (!BoardRoot || Closing || (!BoardChangedSinceSave() && !BoardFromPeer)) return true;
  // Nobody here asked for the other board: the shown one goes beside the
  // boards saved by the day, and its own file stays as it was.
  const std::string copy = KeepDatedCopy();
  if (copy.empty()) return false;
  PrintPartMessage(nullptr, "受信したボードに置き換える前のボードを保存しました: " + copy);
  return true;
}
