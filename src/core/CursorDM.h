#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/CursorIds.h"

class TImg;

// The board's own cursors and share icons. One instance for the process
// (`CursorDM`, null while none exists).
//
// Making it registers the 47 cursor pictures of <art folder>/cursors as the
// screen cursors CURPTOFF .. CURHIDE and the 34 share icons of
// <art folder>/icons/share.png, each read when first used (the start-up
// shows none of them). A cursor whose picture is missing or damaged
// shows the platform's arrow; icons that cannot be read are each drawn as a
// grey square crossed out, so a painter never meets a missing icon.
class TCursorDM {
 public:
  explicit TCursorDM(std::string artFolder = DefaultArtFolder());
  ~TCursorDM();
  TCursorDM(const TCursorDM&) = delete;
  TCursorDM& operator=(const TCursorDM&) = delete;

  // The program's assets folder, found from where the running program lies.
  static std::string DefaultArtFolder();
  // The assets folder of a program at programPath: <prefix>/bin/tarmola finds
  // <prefix>/share/tarmola/assets. The install puts them there and the build
  // tree links the same place to the sources' assets, so an installed or
  // moved installation and the build tree all find their artwork.
  static std::string ArtFolderOf(const std::string& programPath);

  static constexpr int FirstCursorId = kFirstCursorId;
  static constexpr int EndCursorId = kEndCursorId;

  // (Re)builds the share icons, every pixel opaque, as they are first copied.
  void DataModuleCreate();
  // Frees them; the copies below do nothing until they are built again.
  void DataModuleDestroy();

  // The copies write into a target of exactly 32 x 32 (64 x 64 for the
  // doubled ones) and do nothing for a target of another size, an empty
  // one, or an icon number outside 0 .. 33.
  void CopyShareIcon(int n, TImg& target) const;
  // Pixels equal to the icon's bottom-right pixel become 0x00FFFFFF.
  void CopyShareIconKeyed(int n, TImg& target) const;
  // Each pixel becomes a 2 x 2 block.
  void CopyShareIcon2x(int n, TImg& target) const;
  // Pixels whose colour (low 24 bits) is the key's become 0, the others opaque.
  void CopyShareIcon2xKeyed(int n, TImg& target, uint32_t key) const;

 private:
  void RegisterCursors() const;
  void ReadIcons() const;
  const TImg* Icon(int n) const;

  std::string ArtFolder;
  // Read from the strip by the first copy after DataModuleCreate.
  mutable std::array<std::unique_ptr<TImg>, kShareIconCount> Icons;
  mutable bool IconsWanted = false;
};

extern TCursorDM* CursorDM;
