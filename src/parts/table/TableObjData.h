#pragma once

#include <cstdint>
#include <string>

class TObj;

// Type data of table and graph parts (kind 12).
class TTableObjData {
 public:
  explicit TTableObjData(TObj* part) : Part(part) {}
  // Whether the table's settings or display items name the part. None exist yet.
  bool UsesPartName(const std::string&) const { return false; }
  // Whether a display item takes input by pointer and keys at run time. None
  // exist yet.
  bool IsInputEnabled() const { return false; }
  // After a change of the table's data or of a part it refers to; the table
  // has no derived texts or rendering yet.
  void OnDataChanged(TObj*, int) {}
  void OnPageChange(TObj*) {}
  // Before a save: nothing is rendered yet, so nothing is pending.
  void StoreContent() {}
  // The table's data as one line of text for page summaries; no cells are
  // held yet, so it is empty.
  std::string GetSummaryText() const { return {}; }

  // Set while the table is inside one of its own updates.
  std::uint8_t Busy = 0;

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() {}

  TObj* Part;
};
