#pragma once

// Where a lower layer finds a service that an upper one registers at
// start-up: the registered host, or else a neutral one. A slot is constant-
// initialised, so that a host registered while the program's statics are
// made finds it ready. The neutral host is never freed: what other statics
// free at exit may still ask it.
template <class Host, class Neutral>
class THostSlot {
 public:
  constexpr THostSlot() = default;

  Host& Get() const {
    static Host* const neutral = new Neutral;
    return Registered ? *Registered : *neutral;
  }
  // Null: the host went.
  void Set(Host* host) { Registered = host; }

 private:
  Host* Registered = nullptr;
};
