#pragma once

#include <memory>
#include <string>

#include "media/sound/SoundStream.h"
#include "model/TypeData.h"

class TObj;
class TVFile;
class TWaveData;

// Type data of sound parts (kind 10): the sound in the stream path + "!0"
// of the board's container, and its player. A sound part on its page 0
// ("") is at rest; on page 1 ("PLAY") or later it plays, steered by its
// attributes: angle (speed), opacity (loudness), a negative scale y (pan
// by its place on the board), a negative scale x (it loops).
class TSoundObjData : public TTypeData {
 public:
  explicit TSoundObjData(TObj* part);
  ~TSoundObjData() override;

  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) override;
  // The part's page changed: arriving on a playing page starts the sound
  // from its beginning; page 0 stops a looping sound (one that does not
  // loop plays on to its end).
  void OnPageChange(TObj* source) override;
  // After a rename: the stream under the part's new path; a playing sound
  // plays on from it.
  void ReopenStreams() override;
  // Stops the sound and drops the player; the next start plays from the
  // beginning.
  void Stop(bool unmix) override;
  void UpdatePlayback() override;
  void StopIfNotKept(bool unmix) override;
  void CheckStreamHeader(bool quick) override;

  // Mode 0: stops and drops the player; 1 when there was one, else 2. Any
  // other mode reopens the stream and drops the player (answering 0); mode
  // 1 then plays the sound anew from its beginning.
  int Reload(int mode);
  // The format code of the part's sound; 0 for a stream shorter than 18
  // bytes.
  int GetFormatCode();
  // The wave format of a format code: mono, 16 bits, 22050 Hz for 0; any
  // other code sets channels and width where they are 1 or 2, and always
  // the rate.
  static TWaveFormat MakeWaveFormat(int code);
  // The part's sound from a WAV file (1; 0 when the file is no readable PCM
  // WAV file, which leaves the sound empty), or an empty sound of the format
  // code for an empty name or "0" (0).
  int ImportWaveFile(const std::string& fileName, int formatCode);
  // The player ended and is going.
  void OnPlayerFreed();

  // The pan of a part: 100 (centre) unless its scale y is negative; then
  // from its place on the board, 0 (left) to 200 (right).
  static int PanOf(const TObj& part);

  TVFile* Stream() const { return File.get(); }

  TObj* Part;
  // The next start plays from the beginning.
  bool Restart = true;
  std::unique_ptr<TWaveData> Player;
  std::unique_ptr<TVFile> File;
};
