#pragma once

#include "script/PartFunctionHost.h"

// The part functions' host of the program: table attributes of table parts,
// the pixels of image and executable parts, and the tool-button bar.
class TBoardPartFunctionHost : public TPartFunctionHost {
 public:
  int SetTableAttribute(TObj* part, const std::string& name, int index, const std::string& value) override;
  std::optional<std::string> GetTableAttribute(TObj* part, const std::string& name) override;
  bool IsTableAttributeName(const std::string& name) const override;
  bool HasPixels(TObj* part) const override;
  std::uint32_t PartPixel(TObj* part, int x, int y) override;
  void FreePixelCache(TObj* part) override;
  void CardCommand(TObj* part, const std::string& value, TObj* source) override;
  void PageMessage(TObj* part, const std::string& value) override;
  void ToolCommand(const std::string& value) override;
};
