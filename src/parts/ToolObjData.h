#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/TypeData.h"
#include "parts/StoredPicture.h"
#include "script/run/ToolDrag.h"

class TImg;
class TObj;

// What a press on a tool part's pixel starts (the alpha of its hit map:
// 0 nothing, 255 turn, 254 scale, 253 turn and scale, any other move).
enum class TToolHit : std::int32_t { None = 0, Move = 1, Turn = 2, Scale = 3, TurnAndScale = 4 };

// Type data of tool parts (kind 15): a picture (P!0) that the user moves,
// turns or scales with the pointer while the board runs, about a pivot its
// text attribute names ("=X,Y" in picture pixels), and a hit map (P!1) of
// the same size whose alpha tells what a press on each pixel starts.
class TToolObjData : public TTypeData {
 public:
  explicit TToolObjData(TObj* part);

  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) override;
  void SetContentBounds(const TRect& box, TObj* source) override;
  void ReopenStreams() override;
  // The hit map follows the picture: it is not looked at when the picture
  // is compact already.
  void StoreContent(int quality, std::vector<std::string>& names) override;
  void CompressImages(int quality) override;

  // What a press at (x, y) of the part's frame (centred) starts.
  TToolHit HitCode(double x, double y);
  // One pointer move of a drag of the part.
  void DragTool(const TToolDrag& drag);

  TObj* Part;
  TStoredPicture Image;
  TStoredPicture HitMap;
};
