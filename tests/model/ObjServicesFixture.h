#pragma once

// A board with the change hub watched, for the tests of the part services.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "storage/FileM.h"

class TServicesHub : public TRecordingHub {
 public:
  void NotifyPartReplace(TObj* oldPart, TObj* newPart, int page, TObj*) override {
    Replaces.push_back((oldPart ? oldPart->Name : "-") + " " + (newPart ? newPart->Name : "-") + " " +
                       std::to_string(page));
    if (oldPart) SnapshotKind = oldPart->Kind;
  }
  std::vector<std::string> Replaces;
  int SnapshotKind = -1;
};

class ObjServices : public ::testing::Test {
 protected:
  TFileM fileM_{64};
  TServicesHub hub;
  TObj board{nullptr, "r", kKindControl, 0};
};
