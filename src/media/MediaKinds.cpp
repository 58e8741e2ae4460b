#include "media/MediaKinds.h"

#include <memory>

#include "media/MidiObjData.h"
#include "media/SoundObjData.h"
#include "model/Obj.h"

void RegisterMediaKinds() {
  RegisterTypeDataFactory(kKindSound, [](TObj* part) -> std::unique_ptr<TTypeData> {
    return std::make_unique<TSoundObjData>(part);
  });
  RegisterTypeDataFactory(kKindMidi, [](TObj* part) -> std::unique_ptr<TTypeData> {
    return std::make_unique<TMidiObjData>(part);
  });
}
