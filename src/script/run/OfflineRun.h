#pragma once

#include <cstdint>

class TObj;

// While it lives, the run engine steps the board of a part by the clock an
// export gives it instead of the wall clock; the run as it was comes back
// when it goes. Without a run engine it does nothing.
class TOfflineRun {
 public:
  TOfflineRun() = default;
  ~TOfflineRun();
  TOfflineRun(const TOfflineRun&) = delete;
  TOfflineRun& operator=(const TOfflineRun&) = delete;

  // Starts stepping the board of part offline, unless it already does.
  void Begin(TObj* part);
  // The run engine steps offline for this export.
  bool Active() const { return Stepping; }
  // Runs the steps up to the export's time (milliseconds from its start).
  void Advance(std::int64_t milliseconds);
  // Gives the run back before the export ends.
  void End();

 private:
  bool Stepping = false;
};
