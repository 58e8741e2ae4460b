// Events of a part.

#include "model/Obj.h"
#include "script/ExecDM.h"

void TObj::FireEvent(int code) {
  TObjRef self = this;
  // The table is read afresh at every step: a handler may add or remove
  // entries, or delete the part itself.
  for (std::size_t i = 0; self && i < EventTable.size(); ++i) {
    const TEventEntry entry = EventTable[i];
    if (entry.Code != code || entry.Statement == -1) continue;
    TObj* handler = entry.Handler.Get();
    if (handler && ExecDM) ExecDM->Run(handler, entry.Statement, this, code);
  }
}
