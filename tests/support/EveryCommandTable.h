#pragma once

#include "script/CommandHandlers.h"

// A window whose queue runs every command: a test's window, which takes
// whatever is posted. Registered while it lives, the table before it again
// afterwards.
class TEveryCommandTable final : public TCommandTable {
 public:
  TEveryCommandTable() : Previous(CurrentCommandTable()) { SetCommandTable(this); }
  ~TEveryCommandTable() override { SetCommandTable(Previous); }
  TEveryCommandTable(const TEveryCommandTable&) = delete;
  TEveryCommandTable& operator=(const TEveryCommandTable&) = delete;

  bool Handles(TCommandCode) const override { return true; }

 private:
  const TCommandTable* Previous;
};
