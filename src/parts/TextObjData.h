#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "model/TypeData.h"

class TObj;

// The face of text that carries no font of its own.
inline constexpr const char* kDefaultTextFontName = "ＭＳ ゴシック";

// Type data of text parts (kind 7): the rich text and its rendering.
class TTextObjData : public TTypeData {
 public:
  explicit TTextObjData(TObj* part) : Part(part) {}
  // Replaces the plain text, keeping the format: control characters other
  // than CR and LF are removed and tabs become blanks.
  void SetText(const std::string& text, int, TObj* source) override;
  // Whether the frame or background records name the part. None exist yet.
  bool UsesPartName(const std::string&) const { return false; }
  bool OnPartChanged(TObj* part) override;
  // The part's box enlarged by the frame line, shadow and margins, in the
  // part's local frame. No decoration is laid out yet: the box.
  std::optional<TRect> GetDecoratedRect() const override;
  // Before a save: nothing is rendered yet, so nothing is pending.
  void StoreContent(int, std::vector<std::string>&) override {}
  void CompressImages(int) override {}

  // Page n was deleted: its frame and background record go, later ones move
  // down. No such records exist yet.
  void DropPageFrame(int) {}
  void DeleteFrame(int n) override { DropPageFrame(n); }

  // The font of the first character: no rich text is held yet, so the
  // default face.
  std::string GetFontName() const { return kDefaultTextFontName; }
  int GetFontSize() const { return FontSize; }
  // 0x00RRGGBB.
  std::int32_t GetTextColor() const { return TextColor; }

  std::string PlainText;
  std::int32_t FontSize = 20;
  std::int32_t TextColor = 0;

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() override {}

  TObj* Part;
};
