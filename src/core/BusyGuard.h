#pragma once

// The hold that keeps the queued commands, the repaint pass and the run
// loop's tick waiting while an operation that must not be interrupted runs
// (a rendering, a save, a modal edit, the open board menu). It is the main
// window's state: the window registers its guard while it exists, and the
// layers below reach it only through this face. Without a window a plain
// count stands in, so that a rendering still holds the run loop.
class TBusyGuard {
 public:
  virtual void Raise() = 0;
  // Never below 0: a hold given back after a reset changes nothing.
  virtual void Lower() = 0;
  virtual int Depth() const = 0;
  // The input reset and the run loop's watchdog clear the hold; the modal
  // queue lifts it for a nested run of the queue and puts it back.
  virtual void SetDepth(int depth) = 0;

 protected:
  ~TBusyGuard() = default;
};

// The guard as a count: the window owns one and registers it.
class TBusyCount final : public TBusyGuard {
 public:
  void Raise() override { ++Count; }
  void Lower() override {
    if (Count > 0) --Count;
  }
  int Depth() const override { return Count; }
  void SetDepth(int depth) override { Count = depth > 0 ? depth : 0; }

 private:
  int Count = 0;
};

// Registers the window's guard (null: the window went).
void RegisterBusyGuard(TBusyGuard* guard);
TBusyGuard& BusyGuard();

// Raises the guard for its lifetime.
class TBusyScope {
 public:
  TBusyScope() { BusyGuard().Raise(); }
  ~TBusyScope() { BusyGuard().Lower(); }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;
};
