#pragma once

// The neutral change hub of the tests: every report goes nowhere and no
// record part plays. A test's own hub derives from it and watches the
// reports the test is about.

#include <string>

#include "model/ChangeHub.h"

class TNeutralChangeHub : public TChangeHub {
 public:
  void NotifyChange(TObj*, TChangeCode, TObj*, const TOldValue&, int) override {}
  void NotifyTextChange(TObj*, TChangeCode, const std::string&, TObj*, int, const std::string&) override {}
  void NotifyChangeToRecorders(TObj*, TChangeCode, TObj*) override {}
  void NotifyPartStreamChange(TObj*, const std::string&, TVFile&, TObj*) override {}
  void NotifyPartRename(const std::string&, TObj*, TObj*) override {}
  void NotifyPartReplace(TObj*, TObj*, int, TObj*) override {}
  void BeforeConnectorChange(TObj*, TObj*) override {}
  void AfterConnectorChange(TObj*, TObj*) override {}
  void BeforePageOrderChange(TObj*, int, int, TObj*) override {}
  void AfterPageOrderChange(TObj*, int, int, TObj*) override {}
  void BeforeParentChildChange(TObj*, TObj*) override {}
  void AfterParentChildChange(TObj*, TObj*) override {}
  void BeforePartInfoChange(TObj*, TObj*) override {}
  void AfterPartInfoChange(TObj*, TObj*) override {}
  void ForgetPart(TObj*) override {}
  void ForgetPartInUndo(TObj*) override {}
  void SplitRecordTake(TObj*, bool) override {}
  void StopAllRecordParts() override {}
  bool StopAllPlaying() override { return false; }
  void StopRecordingUnder(TObj*, const std::string&) override {}
  void StopPlayingUnder(TObj*) override {}
  void Tick() override {}
  void MarkUndoStep() override {}
  void NotifyPageSwitch(TObj*) override {}
  void ExecForAVIStartStop(bool) override {}
};
