/*
 * Keeps the watched values in a vector and answers lookups by a linear scan. An attribute entry
 * matches on part and id; a variable entry matches only while its stored part reference is live
 * and still equals the variable's owner. Toggle first drops entries with dead parts, then removes
 * a match or appends one.
 */
#include "ui/editors/WatchList.h"

#include <algorithm>

#include "model/ValData.h"

bool TWatchList::Matches(const TEntry& entry, const TObj* part, int id, const TValData* variable) const {
  if (variable) return entry.Variable == variable && entry.Part && entry.Part.Get() == variable->Owner;
  return !entry.Variable && part && entry.Part.Get() == part && entry.Id == id;
}

bool TWatchList::IsWatched(const TObj* part, int id, const TValData* variable) const {
  return std::any_of(Entries.begin(), Entries.end(),
                     [&](const TEntry& entry) { return Matches(entry, part, id, variable); });
}

bool TWatchList::Toggle(TObj* part, int id, const TValData* variable) {
  // Entries whose part is gone can match nothing again.
  std::erase_if(Entries, [](const TEntry& entry) { return !entry.Part; });
  const auto found = std::find_if(Entries.begin(), Entries.end(),
                                  [&](const TEntry& entry) { return Matches(entry, part, id, variable); });
  if (found != Entries.end()) {
    Entries.erase(found);
    return false;
  }
  // Nothing is added for a variable without an owner or an attribute without a part, and the
  // answer is then false.
  if (variable ? !variable->Owner : !part) return false;
  Entries.push_back(variable ? TEntry{variable->Owner, 0, variable} : TEntry{part, id, nullptr});
  return true;
}
