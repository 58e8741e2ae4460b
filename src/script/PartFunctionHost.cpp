/*
 * Gives the statement layer its single part function host through a slot. The program's registered
 * host is returned while one is set, and a built-in host serves otherwise; that host knows no
 * table attribute, reads every pixel as 0 and ignores every command. Passing nullptr to the setter
 * returns to the built-in host.
 */
#include "script/PartFunctionHost.h"

#include "core/HostSlot.h"

namespace {

// No part kinds and no board above the statements: no table attribute, no
// pixel, no command.
class TNoBoardFunctions final : public TPartFunctionHost {
 public:
  // A result of 0 tells the statement that the name is unknown, so it runs for no items.
  int SetTableAttribute(TObj* part, const std::string& name, int index, const std::string& value) override { return 0; }
  std::optional<std::string> GetTableAttribute(TObj* part, const std::string& name) override { return std::nullopt; }
  bool IsTableAttributeName(const std::string& name) const override { return false; }
  bool HasPixels(TObj* part) const override { return false; }
  std::uint32_t PartPixel(TObj* part, int x, int y) override { return 0; }
  void FreePixelCache(TObj* part) override {}
  void CardCommand(TObj* part, const std::string& value, TObj* source) override {}
  void PageMessage(TObj* part, const std::string& value) override {}
  void ToolCommand(const std::string& value) override {}
};

// constinit makes the slot statically initialized, so it can be read from other static
// initializers.
constinit THostSlot<TPartFunctionHost, TNoBoardFunctions> Slot;

}  // namespace

TPartFunctionHost& PartFunctionHost() { return Slot.Get(); }

void SetPartFunctionHost(TPartFunctionHost* host) { Slot.Set(host); }
