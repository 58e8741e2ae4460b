#pragma once

#include <cstdint>
#include <string>

class TObj;
class TValData;

// What the compiler and the stack machine ask of the run engine: the
// registry of delayed values, the clock-event lists, @Draw, the statement
// trace, and the key and pointer values statements read.
class TRunStatements {
 public:
  virtual ~TRunStatements() = default;
  // Registering is idempotent for a variable already registered.
  virtual void QueueDelayedVariable(TValData* variable) = 0;
  // The variable is being destroyed.
  virtual void ForgetVariable(TValData* variable) = 0;
  // The entry at index of the run root's event table is being removed, or
  // one with the cause is being inserted there.
  virtual void RemoveEventEntry(int index) = 0;
  virtual void InsertEventEntry(int index, int cause) = 0;
  virtual void QueueDraw(TObj* part, double x, double y, std::int32_t strength, TObj* source) = 0;
  // Every statement that starts writes a trace line into the message window.
  virtual bool IsTraceOn() const = 0;
  // The text of the part's last key down, key press or key up; "-1" when the
  // last one went to another part.
  virtual std::string KeyDownTextOf(const TObj* part) const = 0;
  virtual std::string KeyPressTextOf(const TObj* part) const = 0;
  virtual std::string KeyUpTextOf(const TObj* part) const = 0;
  // The active pointer in the part's own frame, y pointing up.
  virtual double PointerCoordInPart(const TObj* part, bool wantY) const = 0;
};

// The run engine's service to statements; while none exists, nothing is
// registered, queued or drawn.
TRunStatements& RunStatements();
