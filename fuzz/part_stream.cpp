// A part-stream datum comes from a sharing peer: its path names the part and
// the stream. Input: the path up to the first newline, then the payload, for
// a board holding table "T" beside text part "U". Whatever the path, only a
// stream of the part it names may change: U's stream stays as it was unless
// the board's own look-up finds U by the path's folder part (a path such as
// "U,!0" names U as well as "U/,!0" does).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "journal/PartSnapshot.h"
#include "journal/RecArrayData.h"
#include "model/Obj.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM fileM(64);
  const auto* end = data + size;
  const auto* newline = data;
  while (newline < end && *newline != '\n') ++newline;
  const std::string path(data, newline);
  const std::vector<std::uint8_t> payload(newline < end ? newline + 1 : end, end);

  auto root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  new TObj(root.get(), "T", kKindTable, 0);
  TObj* u = new TObj(root.get(), "U", kKindText, 0);
  TPFile* file = root->GetPFile();
  if (!file) return 0;
  const std::string kept = u->GetPath() + "!0";
  const std::uint8_t mark[] = {7, 7, 7};
  {
    TVFile stream(file, kept);
    stream.Write(mark, 3);
  }
  TRecArrayData datum;
  datum.SetPayload(TRecArrayKind::PartStream, payload, path);
  datum.ApplyPartStream(root.get());
  const std::size_t comma = path.find(',');
  const bool namesU = comma != std::string::npos && FindPartByFolderPath(root.get(), path.substr(0, comma)) == u;
  if (!namesU) {
    TVFile stream(file, kept);
    std::uint8_t read[4] = {};
    if (stream.Size() != 3 || stream.Read(read, 3) != 3 || read[0] != 7 || read[1] != 7 || read[2] != 7)
      std::abort();
  }
  return 0;
}
