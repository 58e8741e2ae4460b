#pragma once

#include <memory>

class TObj;

// A reference to a part that does not own it and reads as none once the part
// has been destroyed. Used wherever a part is remembered across calls that may
// delete parts (statements fired by events, the run engine, the change hub).
class TObjRef {
 public:
  TObjRef() = default;
  TObjRef(const TObj* part);  // NOLINT: a part converts to its reference

  TObj* Get() const { return Cell ? *Cell : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  TObj* operator->() const { return Get(); }
  bool operator==(const TObjRef& other) const { return Get() == other.Get(); }
  bool operator==(const TObj* part) const { return Get() == part; }

 private:
  std::shared_ptr<TObj* const> Cell;
};
