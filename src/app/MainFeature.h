#pragma once

class TMainForRunF;

// What every feature of the main window shares: the window it serves, for
// the whole of the feature's life. A feature is made once with the window
// and never copied, since the window's dispatcher keeps handlers bound to it.
class TMainFeature {
 public:
  explicit TMainFeature(TMainForRunF& main) : Main(main) {}
  TMainFeature(const TMainFeature&) = delete;
  TMainFeature& operator=(const TMainFeature&) = delete;

 protected:
  ~TMainFeature() = default;

  TMainForRunF& Main;
};
