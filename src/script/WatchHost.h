#pragma once

#include <cstdint>
#include <string>

class TExecDM;
class TObj;
class TValData;

// Who watches the values statements assign: the part information window
// while its watch list holds something. The runner tells it every variable
// and attribute a statement has just assigned; with nobody registered (no
// watch list, tests of the statement layer) it tells nobody.
class TWatchHost {
 public:
  virtual ~TWatchHost() = default;
  // The entry (name, key word) was assigned by the machine's running
  // statement: bound to the variable, or to the part whose attribute it names.
  virtual void TraceWatchedValue(const TExecDM& machine, const std::string& name, std::uint32_t key, TObj* part,
                                 TValData* variable) = 0;
};

// The registered host, or nullptr.
TWatchHost* WatchHost();
void SetWatchHost(TWatchHost* host);
