#pragma once

class TObj;
class TValData;

// What the statement runner tells the change hub above it: a statement
// changed a variable. The hub hands the change to live sharing and to the
// record parts that record. The program registers the hub at start-up;
// until then (and in tests of the statement layer) a neutral host stands in
// that hears nothing.
//
// The source is the runner's scratch part when the statements ran on it,
// else none.
class TValueChangeHost {
 public:
  virtual ~TValueChangeHost() = default;

  // An immediate store changed the variable's value.
  virtual void NotifyValueChange(TValData* variable, TObj* source) {}
  // A delayed store changed the elements its pending marks name.
  virtual void NotifyArrayValueChange(TValData* variable, TObj* source) {}
};

TValueChangeHost& ValueChangeHost();
// nullptr: back to the neutral host.
void SetValueChangeHost(TValueChangeHost* host);
