/*
 * Reads and writes a part's streams, named by the part's path plus a suffix, inside the part's
 * container file.
 */
#include "parts/PartRecordStream.h"

#include <algorithm>

#include "model/Obj.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

std::vector<std::uint8_t> ReadPartRecord(const TObj& part, const std::string& suffix, std::size_t size) {
  std::vector<std::uint8_t> bytes(size, 0);
  TPFile* file = part.GetPFile();
  if (!file || size == 0) return bytes;
  TVFile stream(file, part.GetPath() + suffix);
  stream.Seek(0);
  // Read fills what lies past the end with zeros.
  if (stream.Read(bytes.data(), static_cast<std::int32_t>(size)) < 0) std::fill(bytes.begin(), bytes.end(), 0);
  return bytes;
}

std::vector<std::uint8_t> ReadWholePartStream(const TObj& part, const std::string& suffix, std::size_t limit,
                                              bool* longer) {
  if (longer) *longer = false;
  TPFile* file = part.GetPFile();
  if (!file) return {};
  TVFile stream(file, part.GetPath() + suffix);
  const std::int32_t size = stream.Size();
  if (size <= 0) return {};
  std::size_t count = static_cast<std::size_t>(size);
  // The stream is cut to limit bytes, and longer reports that it was cut.
  if (count > limit) {
    count = limit;
    if (longer) *longer = true;
  }
  std::vector<std::uint8_t> bytes(count, 0);
  stream.Seek(0);
  // A failed read gives an empty vector.
  if (count > 0 && stream.Read(bytes.data(), static_cast<std::int32_t>(count)) < 0) return {};
  return bytes;
}

void WritePartRecord(const TObj& part, const std::string& suffix, const std::vector<std::uint8_t>& bytes) {
  TPFile* file = part.GetPFile();
  if (!file) return;
  const std::string name = part.GetPath() + suffix;
  TVFile target(file, name);
  TPFile* scratchFile = FileM ? FileM->ScratchFile() : nullptr;
  // Without a scratch container, the record is compared directly and written only when its bytes
  // or size differ.
  if (!scratchFile) {
    if (target.EqualsBuffer(bytes) && target.Size() == static_cast<std::int32_t>(bytes.size())) return;
    target.Clear();
    target.Seek(0);
    if (!bytes.empty()) target.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return;
  }
  TVFile scratch(scratchFile, name);
  scratch.Clear();
  scratch.Seek(0);
  if (!bytes.empty()) scratch.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  if (!scratch.SameContent(target)) scratch.CopyTo(target);
  // The scratch stream is emptied afterwards, so it holds no copy of the record.
  scratch.Clear();
}
