#pragma once

// Where most tests of one part kind begin: a board root "r" holding one part,
// with the part's type data and the board's container at hand.
#include <memory>
#include <string>

#include "model/Obj.h"
#include "storage/FileM.h"
#include "storage/PFile.h"

template <class TData>
class TOnePartBoard {
 protected:
  // Called from the fixture's SetUp, once its own members exist.
  void MakePart(const std::string& name, int kind) {
    root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
    part = new TObj(root.get(), name, kind, 0);
    data = part->GetTypeData<TData>();
    file = root->GetPFile();
  }

  TFileM fileM{64};
  std::unique_ptr<TObj> root;
  TObj* part = nullptr;
  TData* data = nullptr;
  TPFile* file = nullptr;
};
