#pragma once

#include "parts/PartKinds.h"
#include "script/ScriptEnvironment.h"

// The hosts of the script layer, and the kinds of this layer registered with
// the part tree.
class TPartsEnvironment : public TScriptEnvironment {
 public:
  void SetUp() override {
    TScriptEnvironment::SetUp();
    RegisterPartKinds();
  }
};
