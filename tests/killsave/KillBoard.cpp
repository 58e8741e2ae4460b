/*
 * Builds reproducible boards as maps of stream names to bytes, plans random edits from stream
 * sizes alone, and applies the same edit list either to that in-memory model or to a TPFile
 * container through TVFile, so the two can be compared byte for byte. Every byte comes from
 * TRandom, so a seed and a size always give the same data. PlanEdits tracks sizes with ResizeOne,
 * so each edit fits the board left by the edits before it. ApplyEdits must therefore run the list
 * in order, on a board with the sizes PlanEdits started from. The rest maps kinds to names and
 * paths, and opens, writes and saves boards as each kind requires.
 */
#include "killsave/KillBoard.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/SafeFile.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace KillBoard {

namespace {

// splitmix64: the same bytes from the same seed on every machine.
struct TRandom {
  std::uint64_t State;
  // The multiplier is odd, so distinct seeds always start from distinct states.
  explicit TRandom(std::uint64_t seed) : State(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t Next() {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The result lies in [0, n); n of 0 returns 0 rather than dividing by zero.
  std::uint32_t Below(std::uint32_t n) { return n == 0 ? 0 : static_cast<std::uint32_t>(Next() % n); }
};

std::vector<std::uint8_t> Bytes(std::uint32_t seed, std::uint32_t size) {
  std::vector<std::uint8_t> out(size);
  TRandom random(seed);
  // Each 64-bit word fills eight bytes, low byte first, and only the low bytes of the last word
  // are used. So Bytes(s, 10) is the first ten bytes of Bytes(s, 16).
  for (std::uint32_t i = 0; i < size; i += 8) {
    const std::uint64_t word = random.Next();
    for (std::uint32_t k = 0; k < 8 && i + k < size; ++k) out[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  return out;
}

void ApplyOne(TStreams& board, const TEdit& edit) {
  switch (edit.Op) {
    case TEdit::TOp::Overwrite: {
      auto& bytes = board[edit.Name];
      const std::vector<std::uint8_t> data = Bytes(edit.Seed, edit.Size);
      // Writing past the end grows the stream, and any gap is zero-filled. For example, a 100-byte
      // stream with At 90 and Size 20 becomes 110 bytes. The sum is taken in size_t so it cannot
      // wrap in 32 bits.
      if (bytes.size() < std::size_t{edit.At} + edit.Size) bytes.resize(std::size_t{edit.At} + edit.Size);
      std::copy(data.begin(), data.end(), bytes.begin() + edit.At);
      break;
    }
    case TEdit::TOp::Append: {
      const std::vector<std::uint8_t> data = Bytes(edit.Seed, edit.Size);
      auto& bytes = board[edit.Name];
      bytes.insert(bytes.end(), data.begin(), data.end());
      break;
    }
    case TEdit::TOp::Truncate:
      board[edit.Name].resize(edit.At);
      break;
    case TEdit::TOp::Create:
      board[edit.Name] = Bytes(edit.Seed, edit.Size);
      break;
    case TEdit::TOp::Remove:
      board.erase(edit.Name);
      break;
  }
  // operator[] above creates missing names. Every op ends by dropping a stream left empty, such as
  // a Truncate to 0, keeping the rule that an empty stream is absent.
  if (auto it = board.find(edit.Name); it != board.end() && it->second.empty()) board.erase(it);
}

// What an edit does to the stream sizes alone.
void ResizeOne(TSizes& board, const TEdit& edit) {
  // A name not yet present is inserted with size 0, so an Append or Overwrite on it starts from
  // zero, as in ApplyOne.
  std::size_t& size = board[edit.Name];
  switch (edit.Op) {
    case TEdit::TOp::Overwrite:
      size = std::max<std::size_t>(size, std::size_t{edit.At} + edit.Size);
      break;
    case TEdit::TOp::Append:
      size += edit.Size;
      break;
    case TEdit::TOp::Truncate:
      size = edit.At;
      break;
    case TEdit::TOp::Create:
      size = edit.Size;
      break;
    case TEdit::TOp::Remove:
      size = 0;
      break;
  }
  // This matches ApplyOne's removal of empty streams, so later planning sees the same names the
  // model will hold.
  if (size == 0) board.erase(edit.Name);
}

}  // namespace

const char* KindName(TKind kind) {
  switch (kind) {
    case TKind::Native:
      return "native";
    case TKind::InPlace:
      return "inplace";
    case TKind::JpegAs:
      return "jpeg-as";
    case TKind::JpegInPlace:
      return "jpeg-inplace";
    case TKind::Exe:
      return "exe";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

bool KindFromName(const std::string& name, TKind& kind) {
  // Inverts KindName by a linear search over kKinds; an unknown name leaves kind untouched.
  for (TKind k : kKinds)
    if (name == KindName(k)) {
      kind = k;
      return true;
    }
  return false;
}

std::string BoardPath(const std::string& folder, TKind kind) {
  switch (kind) {
    case TKind::Native:
    case TKind::InPlace:
      return folder + "/board.tmr";
    case TKind::JpegAs:
    case TKind::JpegInPlace:
      return folder + "/board.jpg";
    case TKind::Exe:
      return folder + "/board";
  }
  return {};
}

TStreams FirstBoard(std::uint32_t seed, int sizeMb) {
  TRandom random(seed);
  // For example, sizeMb 2 gives 2097152 bytes.
  const std::uint32_t total = static_cast<std::uint32_t>(sizeMb) << 20;
  TStreams board;
  board["/"] = Bytes(random.Next(), 3000);
  board["TmExeConfig.dat"] = Bytes(random.Next(), 700);
  for (int page = 0; page < 4; ++page)
    board["DrawData." + std::to_string(page)] = Bytes(random.Next(), total / 8 + random.Below(4096));
  for (int part = 0; part < 12; ++part) {
    const std::string path = "Board/P" + std::to_string(part);
    board[path + "!0"] = Bytes(random.Next(), 200 + random.Below(300));
    board[path + "!1"] = Bytes(random.Next(), total / 24 + random.Below(65536));
  }
  return board;
}

TSizes SizesOf(const TStreams& board) {
  TSizes sizes;
  for (const auto& [name, bytes] : board) sizes[name] = bytes.size();
  return sizes;
}

TSizes SizesOf(const TPFile& board) {
  TSizes sizes;
  for (const auto& [name, list] : board.Streams)
    if (list->Size() > 0) sizes[name] = static_cast<std::size_t>(list->Size());
  return sizes;
}

std::vector<TEdit> PlanEdits(const TSizes& start, std::uint32_t seed, int sizeMb) {
  TRandom random(seed);
  TSizes board = start;
  std::vector<TEdit> edits;
  // One and a half times the nominal size; for 2 MB that is 3145728 bytes.
  const std::size_t limit = (static_cast<std::size_t>(sizeMb) << 20) * 3 / 2;
  // Between 2 and 7 edits.
  const int count = 2 + static_cast<int>(random.Below(6));
  for (int i = 0; i < count; ++i) {
    std::vector<const std::string*> names;
    std::size_t total = 0;
    for (const auto& [name, size] : board) {
      names.push_back(&name);
      total += size;
    }
    // Roll bands: 0–44 overwrite, 45–59 append, 60–74 create, 75–87 truncate, 88–99 remove. An
    // empty board forces a create. Past the limit, the growing bands 45–74 become a truncate.
    // Overwrite may still extend a stream.
    std::uint32_t roll = random.Below(100);
    if (names.empty()) roll = 60;
    if (total > limit && roll >= 45 && roll < 75) roll = 80;  // no growing past the limit
    TEdit edit;
    // A seed is drawn for every edit, even those that write no bytes.
    edit.Seed = static_cast<std::uint32_t>(random.Next());
    if (roll < 60 && !names.empty()) {
      edit.Name = *names[random.Below(static_cast<std::uint32_t>(names.size()))];
      const std::uint32_t size = static_cast<std::uint32_t>(board[edit.Name]);
      if (roll < 45) {
        edit.Op = TEdit::TOp::Overwrite;
        // At falls inside the stream. Size is 1 to 199999 one time in four, otherwise 1 to 19999.
        edit.At = random.Below(size);
        edit.Size = 1 + random.Below(random.Below(4) == 0 ? 200000 : 20000);
      } else {
        edit.Op = TEdit::TOp::Append;
        edit.Size = 1 + random.Below(100000);
      }
    } else if (roll < 75) {
      edit.Op = TEdit::TOp::Create;
      // The seed and edit index make each created name unique within a plan and across seeds.
      edit.Name = "Board/N" + std::to_string(seed) + "_" + std::to_string(i) + "!0";
      edit.Size = 1 + random.Below(300000);
    } else if (!names.empty()) {
      edit.Name = *names[random.Below(static_cast<std::uint32_t>(names.size()))];
      if (roll < 88) {
        edit.Op = TEdit::TOp::Truncate;
        // At is below the current size, so a truncate always shortens. At 0 empties the stream,
        // which then counts as removed.
        edit.At = random.Below(static_cast<std::uint32_t>(board[edit.Name]));
      } else {
        edit.Op = TEdit::TOp::Remove;
      }
    } else {
      continue;
    }
    // This keeps the sizes current for the next edit's choice of stream and offsets.
    ResizeOne(board, edit);
    edits.push_back(edit);
  }
  return edits;
}

void ApplyEdits(TStreams& board, const std::vector<TEdit>& edits) {
  for (const TEdit& edit : edits) ApplyOne(board, edit);
}

void ApplyEdits(TPFile& board, const std::vector<TEdit>& edits) {
  for (const TEdit& edit : edits) {
    TVFile stream(&board, edit.Name);
    switch (edit.Op) {
      case TEdit::TOp::Overwrite: {
        const std::vector<std::uint8_t> data = Bytes(edit.Seed, edit.Size);
        stream.Seek(static_cast<std::int32_t>(edit.At));
        stream.Write(data.data(), static_cast<std::int32_t>(data.size()));
        break;
      }
      case TEdit::TOp::Append: {
        const std::vector<std::uint8_t> data = Bytes(edit.Seed, edit.Size);
        stream.Seek(stream.Size());
        stream.Write(data.data(), static_cast<std::int32_t>(data.size()));
        break;
      }
      case TEdit::TOp::Truncate:
        stream.SetSize(static_cast<std::int32_t>(edit.At));
        break;
      case TEdit::TOp::Create: {
        const std::vector<std::uint8_t> data = Bytes(edit.Seed, edit.Size);
        // Clearing first means no old bytes beyond the new length remain, matching the model's
        // replacement of the whole stream.
        stream.Clear();
        stream.Write(data.data(), static_cast<std::int32_t>(data.size()));
        break;
      }
      case TEdit::TOp::Remove:
        // The stream is emptied rather than deleted; SizesOf and ReadStreams both treat an empty
        // stream as absent.
        stream.Clear();
        break;
    }
  }
}

TStreams ReadStreams(TPFile& board) {
  TStreams streams;
  std::vector<std::string> names;
  // All names are collected first, and only then is each stream opened.
  for (const auto& [name, list] : board.Streams) names.push_back(name);
  for (const std::string& name : names) {
    TVFile stream(&board, name);
    const std::int32_t size = stream.Size();
    if (size <= 0) continue;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    stream.Read(bytes.data(), size);
    streams[name] = std::move(bytes);
  }
  return streams;
}

bool OpenBoard(const std::string& path, TStreams& streams) {
  TPFile board(path);
  // An empty FileName is taken to mean the file did not open.
  if (board.FileName.empty()) return false;
  streams = ReadStreams(board);
  // The tick the program's loop gives once the board shows, which removes
  // what killed saves left beside it.
  FileM->FileTimerTimer();
  return true;
}

bool WriteBoard(TKind kind, const std::string& path, const TStreams& streams, const std::string& program) {
  // Starts from an empty container and fills it stream by stream before saving it in the kind's
  // format.
  TPFile board("");
  for (const auto& [name, bytes] : streams) {
    TVFile stream(&board, name);
    stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  }
  switch (kind) {
    case TKind::Native:
    case TKind::InPlace:
      return board.SaveNative(path, false) == 0;
    case TKind::JpegAs:
    case TKind::JpegInPlace:
      return board.SaveJpeg571(path, nullptr) == 0;
    case TKind::Exe:
      return board.SaveExe(path, program) == 0;
  }
  return false;
}

int Save(TKind kind, TPFile& board, const std::string& path) {
  switch (kind) {
    case TKind::Native:
      return board.SaveNative(path, true);
    case TKind::InPlace: {
      const int result = board.SaveInPlace();
      // A result of 4 from SaveInPlace falls back to a full native save at path; any other result
      // is returned as is.
      return result == 4 ? board.SaveNative(path, true) : result;
    }
    case TKind::JpegAs:
      return board.SaveJpeg571(path, nullptr);
    case TKind::JpegInPlace:
      // An in-place save is tried only when the open file is already of that format; otherwise the
      // whole file is written.
      return board.BackingIsJpeg571 ? board.SaveJpeg571InPlace(nullptr) : board.SaveJpeg571(path, nullptr);
    case TKind::Exe:
      // A self-running board saving itself: its own file is the program.
      return board.SaveExe(path, path);
  }
  // Reached only for a value outside the enumerators.
  return 1;
}

bool WriteProgram(const std::string& path) {
  // The fixed seed makes the program file identical on every run.
  std::vector<std::uint8_t> bytes = Bytes(7, 100000);
  std::memcpy(bytes.data(), "\x7f" "ELF", 4);
  return WriteFileSafely(path, bytes);
}

}  // namespace KillBoard
