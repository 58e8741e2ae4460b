/*
 * Registers the type-data factories for the sound and MIDI kinds, so each new part of those kinds
 * gets its own data object bound to it.
 */
#include "media/MediaKinds.h"

#include <memory>

#include "media/sound/MidiObjData.h"
#include "media/sound/SoundObjData.h"
#include "model/Obj.h"

void RegisterMediaKinds() {
  RegisterTypeDataFactory(kKindSound, [](TObj* part) -> std::unique_ptr<TTypeData> {
    return std::make_unique<TSoundObjData>(part);
  });
  RegisterTypeDataFactory(kKindMidi, [](TObj* part) -> std::unique_ptr<TTypeData> {
    return std::make_unique<TMidiObjData>(part);
  });
}
