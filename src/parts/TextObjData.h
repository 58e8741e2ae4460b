#pragma once

#include <string>

class TObj;

// Type data of text parts (kind 7): the rich text and its rendering.
class TTextObjData {
 public:
  explicit TTextObjData(TObj* part) : Part(part) {}
  // Replaces the plain text, keeping the format: control characters other
  // than CR and LF are removed and tabs become blanks.
  void SetText(const std::string& text, int, TObj* source);
  // Whether the frame or background records name the part. None exist yet.
  bool UsesPartName(const std::string&) const { return false; }
  // Before a save: nothing is rendered yet, so nothing is pending.
  void StoreContent() {}
  void CompressImages(int) {}

  std::string PlainText;

  TObj* Part;
};
