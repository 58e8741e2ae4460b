#pragma once

class TObj;
class TValData;

// What the statement runner tells the change hub above it: a statement
// changed a variable. The hub hands the change to live sharing and to the
// record parts that record. The program registers the hub at start-up;
// until then (and in tests of the statement layer) there is none and the
// runner tells nobody.
//
// The source is the runner's scratch part when the statements ran on it,
// else none.
class TValueChangeHost {
 public:
  virtual ~TValueChangeHost() = default;

  // An immediate store changed the variable's value.
  virtual void NotifyValueChange(TValData* variable, TObj* source) = 0;
  // A delayed store changed the elements its pending marks name.
  virtual void NotifyArrayValueChange(TValData* variable, TObj* source) = 0;
};

// The registered host, or nullptr.
TValueChangeHost* ValueChangeHost();
void SetValueChangeHost(TValueChangeHost* host);
