/*
 * Returns the codec set from the codecs plug-in's entry point, or null.
 */
#include "media/MediaCodecs.h"

#include "media/MediaPlugins.h"

TMediaCodecs* MediaCodecs() {
  auto entry = reinterpret_cast<TMediaCodecsEntry>(LoadMediaPlugin(TMediaPlugin::Codecs));
  return entry ? entry() : nullptr;
}
