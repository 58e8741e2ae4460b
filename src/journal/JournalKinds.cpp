/*
 * Registers a factory that gives each record-kind part a TRecObjData bound to that part.
 */
#include "journal/JournalKinds.h"

#include <memory>

#include "journal/RecObjData.h"
#include "model/Obj.h"

void RegisterJournalKinds() {
  RegisterTypeDataFactory(kKindRecord, [](TObj* part) -> std::unique_ptr<TTypeData> {
    return std::make_unique<TRecObjData>(part);
  });
}
