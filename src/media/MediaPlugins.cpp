/*
 * Loads the media plug-ins by library name and entry symbol, taken from a fixed table per plug-in.
 * It also builds the message shown when a plug-in cannot be loaded. LoadMediaPlugin returns the
 * loader's entry point. On failure it shows the message only the first time a given loader reason
 * appears, with the record of shown reasons guarded by a mutex.
 */
#include "media/MediaPlugins.h"

#include <mutex>
#include <set>

#include "core/Messages.h"
#include "platform/PluginLibrary.h"

namespace {

struct TPluginTerms {
  const char* name;
  const char* entry;
  const char* purpose;
};

const TPluginTerms& TermsOf(TMediaPlugin plugin) {
  static const TPluginTerms codecs{"tarmola-ffmpeg", "TarmolaMediaCodecs", "動画と音声ファイルの読み込みと書き出し (FFmpeg)"};
  static const TPluginTerms midi{"tarmola-fluidsynth", "TarmolaMakeFluidSynth", "MIDI の再生 (FluidSynth)"};
  static const TPluginTerms sound{"tarmola-qtaudio", "TarmolaAudioDevices", "音の再生と録音 (Qt Multimedia)"};
  static const TPluginTerms web{"tarmola-curl", "TarmolaWebTransfer", "リンク先の取り込み (libcurl)"};
  switch (plugin) {
    case TMediaPlugin::Codecs: return codecs;
    case TMediaPlugin::MidiSynth: return midi;
    case TMediaPlugin::SoundDevice: return sound;
    case TMediaPlugin::Web: return web;
  }
  // Values outside the enum fall back to the codecs terms.
  return codecs;
}

}  // namespace

std::string MissingPluginMessage(TMediaPlugin plugin, const std::string& reason) {
  const TPluginTerms& terms = TermsOf(plugin);
  std::string text = std::string(terms.purpose) + "に必要なプラグイン lib" + terms.name + ".so を読み込めません。";
  // With an empty reason the message has no second line.
  return reason.empty() ? text : text + "\n" + reason;
}

void* LoadMediaPlugin(TMediaPlugin plugin) {
  const TPluginTerms& terms = TermsOf(plugin);
  std::string reason;
  if (void* entry = PluginEntry(terms.name, terms.entry, reason)) return entry;
  // Once per missing file: every file or part that needs it asks again.
  static std::mutex lock;
  static std::set<std::string> told;
  {
    std::lock_guard<std::mutex> hold(lock);
    // The record keys on the reason text. Two plug-ins that fail with the same text are reported
    // only once.
    if (!told.insert(reason).second) return nullptr;
  }
  ShowErrorMessage(MissingPluginMessage(plugin, reason));
  return nullptr;
}
