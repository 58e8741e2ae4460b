/*
 * Supplies the board's custom cursors and its share icons. The constructor hands the platform a
 * reader for each cursor and publishes the instance through the global pointer. The share icons
 * are cut from one picture strip on the first copy after DataModuleCreate. Each copy forces every
 * kept pixel opaque, and the keyed copies turn one chosen colour transparent.
 */
#include "core/CursorDM.h"

#include <filesystem>

#include "core/ArtPicture.h"
#include "core/Img.h"
#include "platform/PosixFile.h"
#include "platform/ScreenCursors.h"

// Set by the constructor and cleared by the destructor, but only while it still points at the
// instance being destroyed.
TCursorDM* CursorDM = nullptr;

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// What an icon that could not be read looks like: a light grey square with a
// dark frame, crossed out.
void DrawMissingIcon(TImg& icon) {
  constexpr int s = kShareIconSize;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      // Every pixel on the border or on either diagonal gets the dark grey.
      const bool edge = x == 0 || y == 0 || x == s - 1 || y == s - 1;
      const bool cross = x == y || x == s - 1 - y;
      icon.Pixels[y * s + x] = edge || cross ? 0xFF606060u : 0xFFE0E0E0u;
    }
}

// The copies need an exact size match, because they index the target with the icon's own row
// length.
bool FitsTarget(const TImg& target, int size) {
  return target.HasPixels() && target.Width == size && target.Height == size;
}

}  // namespace

TCursorDM::TCursorDM(std::string artFolder) : ArtFolder(std::move(artFolder)) {
  RegisterCursors();
  DataModuleCreate();
  // The global is published only after the icons are marked as wanted.
  CursorDM = this;
}

TCursorDM::~TCursorDM() {
  DataModuleDestroy();
  if (CursorDM == this) CursorDM = nullptr;
}

std::string TCursorDM::DefaultArtFolder() { return ArtFolderOf(ProgramFilePath()); }

std::string TCursorDM::ArtFolderOf(const std::string& programPath) {
  // Two parent steps go from the program file up to its prefix, so /usr/bin/tarmola gives
  // /usr/share/tarmola/assets.
  const std::filesystem::path prefix = std::filesystem::path(programPath).parent_path().parent_path();
  return (prefix / "share" / "tarmola" / "assets").string();
}

void TCursorDM::RegisterCursors() const {
  for (int i = 0; i < kCursorCount; ++i) {
    const TCursorArt& art = kCursorArt[i];
    // Read when the cursor is first shown: decoding every cursor's picture
    // held the start-up back by a millisecond or two.
    RegisterScreenCursor(kFirstCursorId + i, [path = ArtFolder + "/cursors/" + art.Name + ".png", art] {
      TCursorPicture cursor;
      TDecodedImage picture;
      // Without its picture a cursor is the arrow rather than nothing at all.
      if (LoadArtPicture(path, kCursorSize, kCursorSize, picture)) {
        cursor.Width = picture.Width;
        cursor.Height = picture.Height;
        cursor.HotX = art.HotX;
        cursor.HotY = art.HotY;
        cursor.Pixels = std::move(picture.Pixels);
      }
      return cursor;
    });
  }
}

void TCursorDM::DataModuleCreate() {
  // Freeing first means a second create drops the icons already built, and they are read again.
  DataModuleDestroy();
  IconsWanted = true;
}

void TCursorDM::ReadIcons() const {
  constexpr int s = kShareIconSize;
  TDecodedImage strip;
  // The strip is asked for at its full size of 34 icons side by side, each 32 pixels wide.
  const bool loaded = LoadArtPicture(ArtFolder + "/icons/share.png", s * kShareIconCount, s, strip);
  for (int i = 0; i < kShareIconCount; ++i) {
    auto icon = std::make_unique<TImg>(s, s);
    // If the image could not be allocated, the slot stays empty, and Icon then answers null, so
    // every copy does nothing.
    if (!icon->HasPixels()) {
      Icons[i].reset();
      continue;
    }
    if (!loaded) {
      DrawMissingIcon(*icon);
    } else {
      for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
          icon->Pixels[y * s + x] = strip.Pixels[static_cast<size_t>(y) * s * kShareIconCount + i * s + x] | kOpaque;
    }
    Icons[i] = std::move(icon);
  }
}

void TCursorDM::DataModuleDestroy() {
  for (auto& icon : Icons) icon.reset();
  IconsWanted = false;
}

const TImg* TCursorDM::Icon(int n) const {
  if (n < 0 || n >= kShareIconCount) return nullptr;
  if (IconsWanted) {
    // The flag is cleared before reading, so the strip is read once per create and not again on
    // later calls.
    IconsWanted = false;
    ReadIcons();
  }
  return Icons[n].get();
}

void TCursorDM::CopyShareIcon(int n, TImg& target) const {
  const TImg* icon = Icon(n);
  if (!icon || !FitsTarget(target, kShareIconSize)) return;
  for (int i = 0; i < kShareIconSize * kShareIconSize; ++i) target.Pixels[i] = icon->Pixels[i] | kOpaque;
}

void TCursorDM::CopyShareIconKeyed(int n, TImg& target) const {
  const TImg* icon = Icon(n);
  if (!icon || !FitsTarget(target, kShareIconSize)) return;
  constexpr int count = kShareIconSize * kShareIconSize;
  // The key is compared as a whole 32-bit value, alpha included, and matches become transparent
  // white.
  const uint32_t key = icon->Pixels[count - 1];
  for (int i = 0; i < count; ++i) target.Pixels[i] = icon->Pixels[i] == key ? 0x00FFFFFFu : icon->Pixels[i] | kOpaque;
}

namespace {

// Each icon pixel becomes a 2 x 2 block of target (64 x 64), opaque; with a
// key, pixels of the key's colour become 0.
void CopyDoubled(const TImg& icon, TImg& target, const uint32_t* key) {
  constexpr int s = kShareIconSize;
  for (int y = 0; y < 2 * s; ++y)
    for (int x = 0; x < 2 * s; ++x) {
      const uint32_t pixel = icon.Pixels[(y / 2) * s + x / 2];
      // Unlike the single-size keyed copy, only the colour bits are compared here, and matches
      // become fully zero.
      const bool keyed = key && (pixel & 0xFFFFFFu) == (*key & 0xFFFFFFu);
      target.Pixels[y * 2 * s + x] = keyed ? 0u : pixel | kOpaque;
    }
}

}  // namespace

void TCursorDM::CopyShareIcon2x(int n, TImg& target) const {
  const TImg* icon = Icon(n);
  if (icon && FitsTarget(target, 2 * kShareIconSize)) CopyDoubled(*icon, target, nullptr);
}

void TCursorDM::CopyShareIcon2xKeyed(int n, TImg& target, uint32_t key) const {
  const TImg* icon = Icon(n);
  if (icon && FitsTarget(target, 2 * kShareIconSize)) CopyDoubled(*icon, target, &key);
}
