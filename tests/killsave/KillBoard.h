#pragma once

// What the kill harness's saver and driver share: a board as the bytes of
// its streams, the edits a saver makes (the same edits from the same board
// and seed, on a container or on the model), and the five ways a board is
// saved.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TPFile;

namespace KillBoard {

// Stream name -> bytes; an empty stream counts as absent (a board keeps no
// empty stream it is saved with).
using TStreams = std::map<std::string, std::vector<std::uint8_t>>;

enum class TKind { Native, InPlace, JpegAs, JpegInPlace, Exe };
constexpr TKind kKinds[] = {TKind::Native, TKind::InPlace, TKind::JpegAs, TKind::JpegInPlace, TKind::Exe};

const char* KindName(TKind kind);
bool KindFromName(const std::string& name, TKind& kind);
// The board's file in a folder: "board.tmr", "board.jpg", or "board" (a
// program with the board appended).
std::string BoardPath(const std::string& folder, TKind kind);

struct TEdit {
  enum class TOp { Overwrite, Append, Truncate, Create, Remove };
  TOp Op;
  std::string Name;
  std::uint32_t At = 0;
  std::uint32_t Size = 0;
  std::uint32_t Seed = 0;
};

// The board every run starts with: a tree, a configuration, page drawings
// and parts' streams, about sizeMb megabytes in all.
TStreams FirstBoard(std::uint32_t seed, int sizeMb);
// Stream name -> byte count, which is all the edits are planned from.
using TSizes = std::map<std::string, std::size_t>;
TSizes SizesOf(const TStreams& board);
TSizes SizesOf(const TPFile& board);

// A few edits of a board, as drawing and editing make them: bytes changed
// in place, streams grown, cut, added and emptied.
std::vector<TEdit> PlanEdits(const TSizes& board, std::uint32_t seed, int sizeMb);
void ApplyEdits(TStreams& board, const std::vector<TEdit>& edits);
void ApplyEdits(TPFile& board, const std::vector<TEdit>& edits);

// Every non-empty stream of the container.
TStreams ReadStreams(TPFile& board);
// Opens the board at path and reads it, and ticks the file service as the
// program's loop does once a board shows; false when it does not open.
bool OpenBoard(const std::string& path, TStreams& streams);
// Writes a new board of the kind at path holding the streams; program is
// the program a self-running board is made from.
bool WriteBoard(TKind kind, const std::string& path, const TStreams& streams, const std::string& program);
// Saves the open board at path as the kind does; 0 when saved.
int Save(TKind kind, TPFile& board, const std::string& path);

// The saver: usage and orders in KillSaverMain.cpp.
int SaverMain(int argc, char** argv);

// A small stand-in for the program a self-running board starts: an ELF
// header and some bytes.
bool WriteProgram(const std::string& path);

}  // namespace KillBoard
