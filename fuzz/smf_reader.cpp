// Standard MIDI Files: the header and track chunks, the events of every
// track merged by time into stream buffers, once through and repeating.
#include <cstddef>
#include <cstdint>

#include "media/sound/MidiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  for (bool loop : {false, true}) {
    TMidiConverter converter;
    converter.Loop = loop;
    converter.TempoPercent = loop ? 37 : 100;
    if (!converter.Open(data, size)) return 0;
    TMidiBuffer buffer;
    for (int i = 0; i < 64; ++i) {
      buffer.Reset();
      if (converter.Convert(i == 0, buffer) != TMidiConvert::Ok) break;
    }
  }
  return 0;
}
