#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/MainFeature.h"
#include "core/Geometry.h"

class TObj;

// A file opened as what its kind makes: a board, pictures (the serial ones
// beside it as pages), an icon, a table, a metafile, an animation, a sound,
// a text, a launcher; put into the board, or kept for the drop that asked.
class TOpenByKind : private TMainFeature {
 public:
  explicit TOpenByKind(TMainForRunF& main);
  ~TOpenByKind();

  // The file as what its kind makes. loadOnly: kept as the pending object,
  // nothing inserted; the answer is 2 when a movie or sound import made it,
  // else 1. Otherwise the object (the pending object when path is empty and
  // one is set) goes into target with the placement code at the client
  // point; 0. serial 1 offers the serial-numbered pictures beside a picture
  // as pages.
  int OpenFileByType(const std::string& path, TObj* target, int placement, TIntPoint at, bool loadOnly, int serial);
  // The pictures to load for path: the serial-numbered ones beside it when
  // there are several and the user wants them (answer 1), else path alone (0).
  int CollectSerialImages(const std::string& path, std::vector<std::string>& list);

  // The object made from the first pending drop item, waiting to be inserted.
  TObj* PendingObject() const { return Pending.get(); }
  void SetPendingObject(std::unique_ptr<TObj> part);
  void DropPendingObject();
  // The serial-picture question's answer: 0 ask, 1 one picture, 2 or more
  // all.
  void SetSerialImageAnswer(int answer) { SerialAnswer = answer; }

 private:
  std::unique_ptr<TObj> Pending;
  int SerialAnswer = 0;
};
