/*
 * Turns a media file into a new part, and runs the waveform editor on sound parts. ".wav" and
 * ".mid" files are read directly into sound and MIDI part data. WAV files whose direct import does
 * not answer 1, and every other extension, go through the media-file import dialog.
 */
#include "ui/panels/MediaParts.h"

#include <algorithm>
#include <memory>

#include "media/sound/MidiObjData.h"
#include "media/sound/SoundObjData.h"
#include "model/Obj.h"
#include "ui/panels/DShow.h"
#include "ui/panels/SoundEdit.h"

namespace {

std::string BaseName(const std::string& path) {
  // The name is the last path segment without its extension; a leading dot, as in ".hidden", is
  // kept.
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string LowerExtension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  // A dot before the last '/' belongs to a folder name, so such a path has no extension.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return {};
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

TObj* MakeMediaPart(const std::string& path, bool* imported) {
  if (imported) *imported = false;
  const std::string ext = LowerExtension(path);
  if (ext == ".wav") {
    auto part = std::make_unique<TObj>(nullptr, BaseName(path), kKindSound, -1);
    auto* data = part->GetTypeData<TSoundObjData>();
    if (data && data->ImportWaveFile(path, 0) == 1) return part.release();
    // Not a plain PCM file: the import reads what it can.
  } else if (ext == ".mid") {
    auto part = std::make_unique<TObj>(nullptr, BaseName(path), kKindMidi, -1);
    auto* data = part->GetTypeData<TMidiObjData>();
    // A MIDI file that fails to import gives no part and does not fall back to the media import.
    return data && data->ImportMidiFile(path) ? part.release() : nullptr;
  }
  TDShowF import;
  std::unique_ptr<TObj> part(import.Import(path, nullptr, false));
  // A part the import hands back is still dropped when its dialog was closed without importing.
  if (import.ClosedWithoutImport) part.reset();
  if (imported) *imported = part != nullptr;
  return part.release();
}

bool RunSoundEditor(TObj* part, bool newPart) {
  if (!part || part->Kind != kKindSound) return false;
  // alive reports whether the part still exists after the editor. Only then is a new part that was
  // not accepted deleted.
  TObjRef alive = part;
  TSoundEditF editor;
  editor.SetTarget(part);
  editor.StartWithRecording = newPart;
  editor.Execute();
  // OK is judged by the editor's Target still being set after Execute returns.
  const bool accepted = editor.Target.Get() != nullptr;
  if (!accepted && newPart && alive) part->DeleteFromPage(-1, nullptr);
  return accepted;
}
