#include "platform/GlyphRenderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/FontAliases.h"

namespace {

// FreeType's library object is shared by every face; opening and closing
// faces on it must not overlap.
std::mutex& LibraryMutex() {
  static std::mutex mutex;
  return mutex;
}

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  return library;
}

struct TFontFile {
  std::string Path;
  int Index = 0;
  std::string Family;
};

// Matching walks fontconfig's whole font list, so each name is matched once.
TFontFile MatchFontFile(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, TFontFile> known;
  std::lock_guard lock(mutex);
  if (auto it = known.find(name); it != known.end()) return it->second;

  TFontFile found;
  if (FcInit()) {
    const std::string family = ResolveFontAlias(name);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcChar8* file = nullptr;
      FcChar8* matchedFamily = nullptr;
      int index = 0;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        found.Path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.Index = index;
        if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch)
          found.Family = reinterpret_cast<const char*>(matchedFamily);
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  known.emplace(name, found);
  return found;
}

// Next code point of UTF-8 text; a malformed sequence gives U+FFFD and
// consumes one byte.
char32_t NextCodePoint(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) {
    ++at;
    return 0xFFFD;
  }
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  return code;
}

// Loads and renders one glyph in black and white; false when the font cannot.
bool LoadMonoGlyph(FT_Face face, char32_t code) {
  const FT_UInt index = FT_Get_Char_Index(face, code);
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return false;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return false;
  return face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
}

}  // namespace

TGlyphRenderer::TGlyphRenderer(const std::string& fontName, int height) {
  if (height < 1 || height > kMaxHeight) return;
  const TFontFile file = MatchFontFile(fontName);
  if (file.Path.empty()) return;
  std::lock_guard lock(LibraryMutex());
  FT_Library library = Library();
  FT_Face face = nullptr;
  if (!library || FT_New_Face(library, file.Path.c_str(), file.Index, &face) != 0) return;
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
  request.height = static_cast<FT_Long>(height) * 64;
  if (FT_Request_Size(face, &request) != 0) {
    FT_Done_Face(face);
    return;
  }
  face_ = face;
  family_ = file.Family;
  ascent_ = static_cast<int>(face->size->metrics.ascender >> 6);
}

TGlyphRenderer::~TGlyphRenderer() {
  if (!face_) return;
  std::lock_guard lock(LibraryMutex());
  FT_Done_Face(face_);
}

int TGlyphRenderer::TextWidth(std::string_view text) const {
  if (!face_) return 0;
  int64_t width = 0;
  for (size_t at = 0; at < text.size();) {
    if (FT_Load_Char(face_, NextCodePoint(text, at), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) == 0)
      width += face_->glyph->advance.x >> 6;
  }
  return static_cast<int>(std::min<int64_t>(width, INT32_MAX));
}

void TGlyphRenderer::DrawText(TMonoBitmap& bitmap, int x, int y, std::string_view text) const {
  if (!face_) return;
  int64_t penX = x;
  const int64_t baseline = static_cast<int64_t>(y) + ascent_;
  for (size_t at = 0; at < text.size();) {
    if (!LoadMonoGlyph(face_, NextCodePoint(text, at))) continue;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& glyph = slot->bitmap;
    const int64_t left = penX + slot->bitmap_left;
    const int64_t top = baseline - slot->bitmap_top;
    for (unsigned row = 0; row < glyph.rows; ++row) {
      const int64_t by = top + row;
      if (by < 0 || by >= bitmap.Height()) continue;
      const unsigned char* bits = glyph.buffer + static_cast<ptrdiff_t>(row) * glyph.pitch;
      for (unsigned column = 0; column < glyph.width; ++column) {
        const int64_t bx = left + column;
        if (bx < 0 || bx >= bitmap.Width()) continue;
        if ((bits[column >> 3] >> (7 - (column & 7))) & 1)
          bitmap.SetPixel(static_cast<int>(bx), static_cast<int>(by), true);
      }
    }
    penX += slot->advance.x >> 6;
  }
}
