#pragma once

#include <vector>

#include "model/ObjRef.h"

class TObj;
class TValData;

// The values the part information window watches: attributes as (part, id),
// plain variables as (none, variable). A watched variable is remembered with
// its owner, so that an entry whose part is gone matches nothing; the
// variable itself is only compared, never read.
class TWatchList {
 public:
  bool IsWatched(const TObj* part, int id, const TValData* variable) const;
  // Adds the pair when it is not watched, else removes it; answers whether it
  // is watched now.
  bool Toggle(TObj* part, int id, const TValData* variable);
  bool Empty() const { return Entries.empty(); }

 private:
  struct TEntry {
    TObjRef Part;
    int Id = 0;
    const TValData* Variable = nullptr;
  };
  std::vector<TEntry> Entries;
  bool Matches(const TEntry& entry, const TObj* part, int id, const TValData* variable) const;
};
