#include "platform/GlyphRenderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/FontAliases.h"
#include "platform/Iconv.h"
#include "platform/Utf8.h"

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

}  // namespace

// A font file mapped once for all the faces opened from it: a face that
// mapped the file itself would hold the pages it reads once more for every
// size and style the board uses.
class TFontBytes {
 public:
  TFontBytes(const TFontBytes&) = delete;
  TFontBytes& operator=(const TFontBytes&) = delete;
  ~TFontBytes() { munmap(Bytes, Size); }

  // The file's bytes, mapped anew or shared with the faces that hold them;
  // none when the file cannot be read. Called with the library's mutex held.
  static std::shared_ptr<const TFontBytes> Of(const std::string& path) {
    static std::map<std::string, std::weak_ptr<const TFontBytes>> mapped;
    if (auto held = mapped[path].lock()) return held;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    void* bytes = MAP_FAILED;
    if (fstat(fd, &info) == 0 && info.st_size > 0 &&
        static_cast<std::uint64_t>(info.st_size) <= static_cast<std::uint64_t>(std::numeric_limits<long>::max()))
      bytes = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (bytes == MAP_FAILED) return nullptr;
    std::shared_ptr<const TFontBytes> made(new TFontBytes(bytes, static_cast<std::size_t>(info.st_size)));
    mapped[path] = made;
    return made;
  }

  const unsigned char* Data() const { return static_cast<const unsigned char*>(Bytes); }
  long Length() const { return static_cast<long>(Size); }

 private:
  TFontBytes(void* bytes, std::size_t size) : Bytes(bytes), Size(size) {}

  void* Bytes;
  std::size_t Size;
};

namespace {

struct TFontFile {
  std::string Path;
  int Index = 0;
  std::string Family;
};

// Matching walks fontconfig's whole font list, so each name and style is
// matched once.
TFontFile MatchFontFile(const std::string& name, bool bold, bool italic) {
  static std::mutex mutex;
  static std::map<std::tuple<std::string, bool, bool>, TFontFile> known;
  std::lock_guard lock(mutex);
  const auto key = std::make_tuple(name, bold, italic);
  if (auto it = known.find(key); it != known.end()) return it->second;

  TFontFile found;
  if (FcInit()) {
    const std::string family = ResolveFontAlias(name);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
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
  known.emplace(key, found);
  return found;
}

int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

// ORs a 1-bit image (rows of pitch bytes, most significant bit first) into
// the bitmap with its top-left corner at (x, y); what falls outside is dropped.
void OrBits(TMonoBitmap& bitmap, int64_t x, int64_t y, const std::uint8_t* bits, int pitch, int width, int rows) {
  const int64_t limitX = bitmap.Width();
  const int bytes = (width + 7) / 8;
  if (x >= 0 && x + 8 * int64_t{bytes} <= limitX && bytes <= pitch) {
    // Every byte of the glyph's rows lands whole inside the bitmap's rows
    // (the usual case): each is split over two bytes of the row without a
    // test per bit or per byte.
    const int shift = static_cast<int>(x & 7);
    const int64_t at = x >> 3;
    const int64_t stride = bitmap.Stride();
    const int first = static_cast<int>(std::clamp<int64_t>(-y, 0, rows));
    const int last = static_cast<int>(std::clamp<int64_t>(bitmap.Height() - y, 0, rows));
    if (first >= last) return;
    std::uint8_t* to = bitmap.ScanLine(static_cast<int>(y + first)) + at;
    const std::uint8_t* from = bits + static_cast<ptrdiff_t>(first) * pitch;
    for (int row = first; row < last; ++row, to += stride, from += pitch) {
      if (shift == 0) {
        for (int k = 0; k < bytes; ++k) to[k] |= from[k];
        continue;
      }
      // The bits pushed out of one byte go into the next; past the glyph's
      // last byte they still lie before the bitmap's right edge.
      std::uint8_t carry = 0;
      for (int k = 0; k < bytes; ++k) {
        to[k] |= static_cast<std::uint8_t>(carry | (from[k] >> shift));
        carry = static_cast<std::uint8_t>(from[k] << (8 - shift));
      }
      if (carry) to[bytes] |= carry;
    }
    return;
  }
  for (int row = 0; row < rows; ++row) {
    const int64_t ty = y + row;
    if (ty < 0 || ty >= bitmap.Height()) continue;
    const std::uint8_t* from = bits + static_cast<ptrdiff_t>(row) * pitch;
    std::uint8_t* to = bitmap.ScanLine(static_cast<int>(ty));
    for (int k = 0; k * 8 < width; ++k) {
      const std::uint8_t b = from[k];
      if (b == 0) continue;
      const int64_t dx = x + 8 * int64_t{k};
      if (dx >= 0 && dx + 8 <= limitX) {
        const int shift = static_cast<int>(dx & 7);
        const int64_t at = dx >> 3;
        to[at] |= static_cast<std::uint8_t>(b >> shift);
        if (shift) to[at + 1] |= static_cast<std::uint8_t>(b << (8 - shift));
        continue;
      }
      for (int bit = 0; bit < 8; ++bit)
        if ((b >> (7 - bit)) & 1) bitmap.SetPixel(static_cast<int>(std::clamp<int64_t>(dx + bit, -1, limitX)),
                                                  static_cast<int>(ty), true);
    }
  }
}

// Sets the rows top .. top + rows - 1 between x and x + width.
void FillRows(TMonoBitmap& bitmap, int64_t x, int64_t width, int64_t top, int64_t rows) {
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t right = std::min<int64_t>(x + width, bitmap.Width());
  for (int64_t y = std::max<int64_t>(top, 0); y < std::min<int64_t>(top + rows, bitmap.Height()); ++y)
    for (int64_t column = left; column < right; ++column) bitmap.SetPixel(static_cast<int>(column), static_cast<int>(y), true);
}

// Whether the code page of the boards' desktop writes the character with two
// bytes: the characters a vertical face stands upright.
bool IsFullWidth(char32_t code) {
  std::string bytes;
  return CodePointToCp932(code, bytes) && bytes.size() == 2;
}

constexpr std::size_t kMaxCachedGlyphs = 4096;

// The face that draws the Japanese characters a board's font lacks (a Latin
// face, or the platform's default for an empty name); the aliases name it.
constexpr std::string_view kFallbackFace = "MS Gothic";

}  // namespace

TGlyphRenderer::TGlyphRenderer(const std::string& fontName, int height, TGlyphStyle style) {
  Open(fontName, height, false, style.Bold, style.Italic);
}

TGlyphRenderer::TGlyphRenderer(const TFontRequest& request) {
  std::string name = request.Name;
  if (!name.empty() && name[0] == '@') {
    vertical_ = true;
    name.erase(0, 1);
  }
  underline_ = request.Underline;
  strikeOut_ = request.StrikeOut;
  Open(name, request.Height, true, request.Bold, request.Italic);
}

void TGlyphRenderer::Open(const std::string& name, int height, bool emHeight, bool bold, bool italic) {
  if (height < 1 || height > kMaxHeight) return;
  const TFontFile file = MatchFontFile(name, bold, italic);
  if (file.Path.empty()) return;
  std::lock_guard lock(LibraryMutex());
  FT_Library library = Library();
  std::shared_ptr<const TFontBytes> bytes = library ? TFontBytes::Of(file.Path) : nullptr;
  FT_Face face = nullptr;
  if (!bytes || FT_New_Memory_Face(library, bytes->Data(), bytes->Length(), file.Index, &face) != 0) return;
  FT_Size_RequestRec request{};
  request.type = emHeight ? FT_SIZE_REQUEST_TYPE_NOMINAL : FT_SIZE_REQUEST_TYPE_REAL_DIM;
  request.height = static_cast<FT_Long>(height) * 64;
  if (FT_Request_Size(face, &request) != 0) {
    FT_Done_Face(face);
    return;
  }
  face_ = face;
  bytes_ = std::move(bytes);
  family_ = file.Family;
  bold_ = bold;
  italic_ = italic;
  // A family without the style's own face gets it made from the outline.
  emboldened_ = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
  slanted_ = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
  em_ = emHeight ? height : static_cast<int>(face->size->metrics.y_ppem);
  const double scale = face->units_per_EM > 0 ? static_cast<double>(em_) / face->units_per_EM : 0;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (!emHeight) {
    ascent_ = static_cast<int>(face->size->metrics.ascender >> 6);
    cellHeight_ = height;
  } else if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent_ = RoundToInt(os2->usWinAscent * scale);
    cellHeight_ = ascent_ + RoundToInt(os2->usWinDescent * scale);
  } else {
    ascent_ = RoundToInt(face->ascender * scale);
    cellHeight_ = ascent_ + RoundToInt(-face->descender * scale);
  }
  // The em box of an upright character in vertical writing: its baseline
  // divides the em as the typographic ascender and descender do.
  const double typoHeight = static_cast<double>(face->ascender) - face->descender;
  verticalBaseline_ = typoHeight > 0 ? RoundToInt(em_ * face->ascender / typoHeight) : ascent_;
  underlineRows_ = std::max(1, RoundToInt(face->underline_thickness * scale));
  underlineTop_ = RoundToInt(-face->underline_position * scale) - underlineRows_ / 2;
  if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
    strikeRows_ = std::max(1, RoundToInt(os2->yStrikeoutSize * scale));
    strikeTop_ = -RoundToInt(os2->yStrikeoutPosition * scale);
  } else {
    strikeRows_ = underlineRows_;
    strikeTop_ = -ascent_ / 3;
  }
  if (vertical_) shaper_ = hb_ft_font_create_referenced(face_);
}

TGlyphRenderer::~TGlyphRenderer() {
  if (shaper_) hb_font_destroy(shaper_);
  if (!face_) return;
  std::lock_guard lock(LibraryMutex());
  FT_Done_Face(face_);
}

bool TGlyphRenderer::LoadOutline(unsigned index) const {
  if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return false;
  if (slanted_) FT_GlyphSlot_Oblique(face_->glyph);
  if (emboldened_) FT_GlyphSlot_Embolden(face_->glyph);
  return true;
}

unsigned TGlyphRenderer::VerticalGlyphIndex(char32_t code) const {
  const unsigned plain = FT_Get_Char_Index(face_, code);
  if (!shaper_) return plain;
  hb_buffer_t* buffer = hb_buffer_create();
  const std::uint32_t text = code;
  hb_buffer_add_utf32(buffer, &text, 1, 0, 1);
  hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
  hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
  hb_buffer_guess_segment_properties(buffer);
  const hb_feature_t features[] = {{HB_TAG('v', 'e', 'r', 't'), 1, 0, ~0u}, {HB_TAG('v', 'r', 't', '2'), 1, 0, ~0u}};
  hb_shape(shaper_, buffer, features, 2);
  unsigned length = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &length);
  const unsigned index = length == 1 && info[0].codepoint != 0 ? info[0].codepoint : plain;
  hb_buffer_destroy(buffer);
  return index;
}

const TGlyphRenderer& TGlyphRenderer::Drawing(char32_t code) const {
  if (code < 0x80 || FT_Get_Char_Index(face_, code) != 0) return *this;
  if (!fallbackTried_) {
    fallbackTried_ = true;
    TFontRequest request;
    request.Name = std::string(vertical_ ? "@" : "") + std::string(kFallbackFace);
    request.Height = em_;
    request.Bold = bold_;
    request.Italic = italic_;
    auto other = std::make_unique<TGlyphRenderer>(request);
    if (other->IsReady() && other->family_ != family_) {
      other->fallbackTried_ = true;
      fallback_ = std::move(other);
    }
  }
  return fallback_ && FT_Get_Char_Index(fallback_->face_, code) != 0 ? *fallback_ : *this;
}

const TGlyphRenderer::TGlyph& TGlyphRenderer::Glyph(char32_t code) const {
  if (auto it = glyphs_.find(code); it != glyphs_.end()) return it->second;
  if (glyphs_.size() >= kMaxCachedGlyphs) glyphs_.clear();
  if (const TGlyphRenderer& other = Drawing(code); &other != this) {
    // A copy: the other renderer's cache may drop its entry.
    TGlyph copied = other.Glyph(code);
    return glyphs_[code] = std::move(copied);
  }
  TGlyph& glyph = glyphs_[code];
  const bool turned = vertical_ && IsFullWidth(code);
  const unsigned index = turned ? VerticalGlyphIndex(code) : FT_Get_Char_Index(face_, code);
  if (!LoadOutline(index)) return glyph;
  const FT_GlyphSlot slot = face_->glyph;
  glyph.Advance = static_cast<int>((slot->advance.x + 32) >> 6);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  const int width = static_cast<int>(bitmap.width);
  const int rows = static_cast<int>(bitmap.rows);
  const auto bit = [&](int x, int y) {
    return (bitmap.buffer[static_cast<ptrdiff_t>(y) * bitmap.pitch + (x >> 3)] >> (7 - (x & 7))) & 1;
  };
  if (!turned) {
    glyph.Left = slot->bitmap_left;
    glyph.Top = -slot->bitmap_top;
    glyph.Width = width;
    glyph.Rows = rows;
    glyph.Pitch = std::abs(bitmap.pitch);
    glyph.Bits.resize(static_cast<std::size_t>(glyph.Pitch) * rows);
    for (int y = 0; y < rows; ++y)
      std::copy_n(bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch, glyph.Pitch,
                  glyph.Bits.begin() + static_cast<ptrdiff_t>(y) * glyph.Pitch);
    return glyph;
  }
  // Upright in a cell as wide as the cell height and as long as the
  // advance, then turned a quarter counter-clockwise: the cell's top edge
  // becomes the left edge and its right edge the top.
  const int across = cellHeight_;
  const int penX = (across - glyph.Advance) / 2;
  const int baseline = (glyph.Advance - em_) / 2 + verticalBaseline_;
  glyph.Turned = true;
  glyph.Left = baseline - slot->bitmap_top;
  glyph.Top = across - penX - slot->bitmap_left - width;
  glyph.Width = rows;
  glyph.Rows = width;
  glyph.Pitch = (rows + 7) / 8;
  glyph.Bits.assign(static_cast<std::size_t>(glyph.Pitch) * width, 0);
  for (int gy = 0; gy < rows; ++gy)
    for (int gx = 0; gx < width; ++gx)
      if (bit(gx, gy)) glyph.Bits[static_cast<std::size_t>(width - 1 - gx) * glyph.Pitch + (gy >> 3)] |=
            static_cast<std::uint8_t>(0x80 >> (gy & 7));
  return glyph;
}

int TGlyphRenderer::Advance(char32_t code) const { return face_ ? Glyph(code).Advance : 0; }

int TGlyphRenderer::TextWidth(std::string_view text) const {
  if (!face_) return 0;
  int64_t width = 0;
  for (size_t at = 0; at < text.size();) width += Advance(NextCodePoint(text, at));
  return static_cast<int>(std::min<int64_t>(width, INT32_MAX));
}

void TGlyphRenderer::DrawLines(TMonoBitmap& bitmap, int x, int baseline, int advance) const {
  if (underline_) FillRows(bitmap, x, advance, int64_t{baseline} + underlineTop_, underlineRows_);
  if (strikeOut_) FillRows(bitmap, x, advance, int64_t{baseline} + strikeTop_, strikeRows_);
}

void TGlyphRenderer::DrawChar(TMonoBitmap& bitmap, int x, int baseline, char32_t code) const {
  if (!face_) return;
  const TGlyph& glyph = Glyph(code);
  const int64_t top = glyph.Turned ? int64_t{baseline} - ascent_ + glyph.Top : int64_t{baseline} + glyph.Top;
  if (!glyph.Bits.empty()) OrBits(bitmap, int64_t{x} + glyph.Left, top, glyph.Bits.data(), glyph.Pitch, glyph.Width, glyph.Rows);
  DrawLines(bitmap, x, baseline, glyph.Advance);
}

void TGlyphRenderer::InkColumns(char32_t code, int& from, int& to) const {
  from = to = 0;
  if (!face_) return;
  const TGlyph& glyph = Glyph(code);
  if (!glyph.Bits.empty()) from = glyph.Left, to = glyph.Left + glyph.Width;
  if (underline_ || strikeOut_) from = std::min(from, 0), to = std::max(to, glyph.Advance);
}

void TGlyphRenderer::DrawText(TMonoBitmap& bitmap, int x, int y, std::string_view text) const {
  if (!face_) return;
  int64_t penX = x;
  const int64_t baseline = static_cast<int64_t>(y) + ascent_;
  for (size_t at = 0; at < text.size();) {
    const char32_t code = NextCodePoint(text, at);
    if (penX > INT32_MAX || baseline > INT32_MAX) break;
    DrawChar(bitmap, static_cast<int>(penX), static_cast<int>(baseline), code);
    penX += Advance(code);
  }
}

void TGlyphRenderer::DrawTurnedText(TMonoBitmap& bitmap, int x, int y, std::string_view text, bool upwards) const {
  if (!face_) return;
  // A quarter turn counter-clockwise (upwards) or clockwise, in 16.16.
  const FT_Fixed one = 0x10000;
  FT_Matrix matrix{0, upwards ? -one : one, upwards ? one : -one, 0};
  FT_Set_Transform(face_, &matrix, nullptr);
  // The baseline's start turns with the cell: right of x reading upwards.
  int64_t penX = (int64_t{x} + (upwards ? ascent_ : -ascent_)) * 64;
  int64_t penY = int64_t{y} * 64;
  for (size_t at = 0; at < text.size();) {
    const char32_t code = NextCodePoint(text, at);
    const TGlyphRenderer& drawing = Drawing(code);
    if (&drawing != this) FT_Set_Transform(drawing.face_, &matrix, nullptr);
    const bool loaded = drawing.LoadOutline(FT_Get_Char_Index(drawing.face_, code));
    if (&drawing != this) FT_Set_Transform(drawing.face_, nullptr, nullptr);
    if (!loaded) continue;
    const FT_GlyphSlot slot = drawing.face_->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) continue;
    const FT_Bitmap& bits = slot->bitmap;
    if (bits.pitch > 0)
      OrBits(bitmap, (penX >> 6) + slot->bitmap_left, (penY >> 6) - slot->bitmap_top, bits.buffer, bits.pitch,
             static_cast<int>(bits.width), static_cast<int>(bits.rows));
    // FreeType's y axis points up, the bitmap's down.
    penX += slot->advance.x;
    penY -= slot->advance.y;
  }
  FT_Set_Transform(face_, nullptr, nullptr);
}
