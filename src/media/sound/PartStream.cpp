/*
 * Opens the part's "!0" stream in its container, keeping the current file when, during play, it
 * already names that stream.
 */
#include "media/sound/PartStream.h"

#include <string>

#include "model/Obj.h"
#include "storage/VFile.h"

void ReopenPartStream(TObj& part, std::unique_ptr<TVFile>& file, bool playing) {
  TPFile* container = part.GetPFile();
  const std::string name = part.GetPath() + "!0";
  if (playing && file && file->IsNamed(name)) return;
  file = container ? std::make_unique<TVFile>(container, name) : nullptr;
}
