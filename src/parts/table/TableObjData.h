#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/TypeData.h"

class TObj;

// Type data of table and graph parts (kind 12).
class TTableObjData : public TTypeData {
 public:
  explicit TTableObjData(TObj* part) : Part(part) {}
  // Whether the table's settings or display items name the part. None exist yet.
  bool UsesPartName(const std::string&) const { return false; }
  // A part the table names changed: the table refreshes, unless the change
  // comes from one of its own updates.
  bool OnPartChanged(TObj* part) override;
  // Whether a display item takes input by pointer and keys at run time. None
  // exist yet.
  bool IsInputEnabled() const override { return false; }
  // After a change of the table's data or of a part it refers to; the table
  // has no derived texts or rendering yet.
  void OnDataChanged(TObj*, int) override {}
  void OnPageChange(TObj*) override {}
  // A bake or a new box leaves the rendering stale.
  void BakeContent(const TPartTransform&, int, int, TObj* source) override { DropRendering(source); }
  void SetContentBounds(const TRect&, TObj* source) override { DropRendering(source); }
  // Before a save: nothing is rendered yet, so nothing is pending.
  void StoreContent(int, std::vector<std::string>&) override {}
  // The table's data as one line of text for page summaries; no cells are
  // held yet, so it is empty.
  std::string GetSummaryText() const override { return {}; }

  // Set while the table is inside one of its own updates.
  std::uint8_t Busy = 0;

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() override {}

  TObj* Part;

 private:
  // The rendering kept in the stream "!1" is stale after the box changed.
  void DropRendering(TObj* source);
};
