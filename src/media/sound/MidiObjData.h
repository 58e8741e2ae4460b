#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/TypeData.h"

class TObj;
class TVFile;

// Type data of MIDI parts (kind 11): a Standard MIDI File, byte for byte,
// in the stream path + "!0" of the board's container. Like a sound part it
// plays on its page 1 ("PLAY") or later, through the one MIDI player, so
// only one MIDI part sounds at a time; its angle sets the tempo, its
// opacity and place the loudness, a negative scale x makes it repeat.
class TMidiObjData : public TTypeData {
 public:
  explicit TMidiObjData(TObj* part);
  // Stops the MIDI player whatever it plays.
  ~TMidiObjData() override;

  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) override;
  // Arriving on a playing page (while the run shows the part) starts the
  // file from its beginning; page 0 stops a repeating file.
  void OnPageChange(TObj* source) override;
  void ReopenStreams() override;
  // Stops the player when it plays this part's file; the next start plays
  // from the beginning. The unmix flag of sounds has no meaning here.
  void Stop(bool unmix) override;
  void UpdatePlayback() override;
  // A hidden MIDI part always stops.
  void StopIfNotKept(bool unmix) override { Stop(unmix); }

  // The part's stream takes the file's bytes; false when the file cannot
  // be read (the stream is then left as it was).
  bool ImportMidiFile(const std::string& fileName);

  TObj* Part;
  std::unique_ptr<TVFile> File;
  bool Restart = true;
  // The file while the part plays or is ready to play.
  std::shared_ptr<const std::vector<std::uint8_t>> Copy;
};
