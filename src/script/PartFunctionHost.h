#pragma once

#include <cstdint>
#include <optional>
#include <string>

class TObj;

// What the part functions of statements need from the part kinds and the
// board above the statement layer: table attributes by name, the pixels an
// image or executable part shows, and the commands that reach the board's
// quiz cards, page messages and tool buttons. The program registers its host
// at start-up; every operation is pure, so that a host that forgets one does
// not compile. Until then (and in tests of the statement layer) the
// statements know no table attribute, read no pixel and run no command.
class TPartFunctionHost {
 public:
  virtual ~TPartFunctionHost() = default;

  // A table attribute of a table part set from a statement: 0 for a name the
  // table does not know, else the count of items the statement should run for.
  virtual int SetTableAttribute(TObj* part, const std::string& name, int index, const std::string& value) = 0;
  // A table attribute read from a statement; none for a name the table does not answer.
  virtual std::optional<std::string> GetTableAttribute(TObj* part, const std::string& name) = 0;
  // Whether the name is one of the table attribute names.
  virtual bool IsTableAttributeName(const std::string& name) const = 0;

  // Whether the part is an image or executable part whose pixels can be read.
  virtual bool HasPixels(TObj* part) const = 0;
  // The pixel (0xAARRGGBB) the part shows at (x, y) from its box's top-left,
  // clamped into its picture; 0 for other parts.
  virtual std::uint32_t PartPixel(TObj* part, int x, int y) = 0;
  // The reads are over while the board is not running: the picture the reads
  // decoded may go.
  virtual void FreePixelCache(TObj* part) = 0;

  // "card", "message" and "tool" of @Set.
  virtual void CardCommand(TObj* part, const std::string& value, TObj* source) = 0;
  virtual void PageMessage(TObj* part, const std::string& value) = 0;
  virtual void ToolCommand(const std::string& value) = 0;
};

TPartFunctionHost& PartFunctionHost();
// nullptr: back to no board.
void SetPartFunctionHost(TPartFunctionHost* host);
