#include "parts/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "core/Colors.h"
#include "core/Glyph.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "platform/GlyphRenderer.h"
#include "platform/MonoBitmap.h"

namespace {

constexpr double kPointToPixel = 1.3333333333333333;
// The height a uniform line's centred characters are centred on.
constexpr double kCentringFactor = 1.3364;
constexpr int kMeasureLimit = 8192;
// Faces kept for later layouts; more are let go once no layout holds them.
constexpr std::size_t kKeptFaces = 48;

int Trunc(double v) {
  if (!(v > INT32_MIN && v < INT32_MAX)) return v > 0 ? INT32_MAX : INT32_MIN;
  return static_cast<int>(v);
}

// The shared bitmap at a size, cleared.
TMonoBitmap& ClearedBitmap(std::int64_t width, std::int64_t height) {
  TMonoBitmap& bitmap = GetSharedMonoBitmap(static_cast<int>(std::min<std::int64_t>(width, TMonoBitmap::kMaxSide)),
                                            static_cast<int>(std::min<std::int64_t>(height, TMonoBitmap::kMaxSide)));
  for (int y = 0; y < bitmap.Height(); ++y) std::memset(bitmap.ScanLine(y), 0, static_cast<std::size_t>(bitmap.Stride()));
  return bitmap;
}

// The face of each character in turn: a run of characters in one format asks
// the shared faces once.
class TRunFace {
 public:
  TRunFace(bool vertical, bool underline) : vertical_(vertical), underline_(underline) {}
  const std::shared_ptr<const TGlyphRenderer>& operator()(const TCharFormat& format, int height) {
    if (&format != format_ || height != height_) {
      face_ = TTextObjDataF::Face(format, height, vertical_, underline_);
      format_ = &format;
      height_ = height;
    }
    return face_;
  }

 private:
  const bool vertical_;
  const bool underline_;
  const TCharFormat* format_ = nullptr;
  int height_ = 0;
  std::shared_ptr<const TGlyphRenderer> face_;
};

// The smoothed characters a layout has drawn: one drawn again in the same
// face, cell and pen position is not rendered and reduced again. What is
// kept is limited; beyond it characters are made afresh each time.
class TLaidGlyphs {
 public:
  // What a character's bitmap depends on besides its face and code: its
  // advance with the spacing, and the line's ascent and height across it
  // (down the page: 0 and the rows of the underline beside it).
  struct TKey {
    const TGlyphRenderer* Face;
    char32_t Code;
    std::int64_t Advance;
    int Ascent;
    int Rows;
    auto operator<=>(const TKey&) const = default;
  };

  // The levels under key; make fills them when they are not kept.
  template <typename TMake>
  const TGray4Levels& Find(const std::shared_ptr<const TGlyphRenderer>& face, const TKey& key, TMake make) {
    if (auto it = kept_.find(key); it != kept_.end()) return it->second.Levels;
    make(made_);
    if (bytes_ + made_.Alpha.size() > kKeptBytes) return made_;
    bytes_ += made_.Alpha.size();
    return kept_.emplace(key, TEntry{face, std::move(made_)}).first->second.Levels;
  }

 private:
  static constexpr std::size_t kKeptBytes = std::size_t{32} << 20;
  struct TEntry {
    // Keeps the face, and so its address in the key, alive.
    std::shared_ptr<const TGlyphRenderer> Face;
    TGray4Levels Levels;
  };
  std::map<TKey, TEntry> kept_;
  TGray4Levels made_;
  std::size_t bytes_ = 0;
};

// A length with spacing added: across the page the sum is cut to whole
// pixels, down the page the spacing alone.
std::int64_t WithSpacing(std::int64_t length, double spacing, bool vertical) {
  return vertical ? length + Trunc(spacing) : Trunc(static_cast<double>(length) + spacing);
}

// How a line is measured: its width along the line, its height across it,
// the largest ascent and the height its centred characters are centred on.
struct TLineMetrics {
  std::int64_t Width = 0;
  int Height = 0;
  int Ascent = 0;
  int Big = 0;
};

// Measures a line as the layouts do: in one call when every character has
// one format and no spacing is added, else character by character.
TLineMetrics MeasureLine(const TRichText& text, int line, int charSpacing, double scale, bool vertical) {
  const TCharFormat& selected = text.LineFormat(line);
  const std::u32string& characters = text.LineText(line);
  TLineMetrics m;
  m.Height = TTextObjDataF::PixelHeight(scale, selected.Points());
  if (text.IsUniform(line) && charSpacing == 0) {
    const auto face = TTextObjDataF::Face(selected, m.Height, vertical);
    for (const char32_t code : characters) m.Width += face->Advance(code);
    if (!vertical) m.Height = std::max(m.Height, face->CellHeight());
    m.Ascent = face->Ascent();
    m.Big = Trunc(scale * selected.Points() * kCentringFactor);
    return m;
  }
  TRunFace faceOf(vertical, true);
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const TCharFormat& format = text.Format(line, static_cast<int>(i));
    const int o = TTextObjDataF::PixelHeight(scale, format.Points());
    const auto& face = faceOf(format, o);
    m.Big = std::max(m.Big, o);
    m.Width += face->Advance(characters[i]);
    if (i + 1 < characters.size()) m.Width = WithSpacing(m.Width, scale * charSpacing, vertical);
    m.Height = std::max(m.Height, vertical ? o : face->CellHeight());
    m.Ascent = std::max(m.Ascent, face->Ascent());
  }
  return m;
}

// The leading position of a line of length width in a side of size side.
std::int64_t LineStart(TTextAlign align, std::int64_t side, std::int64_t width, int margin) {
  switch (align) {
    case TTextAlign::Centre: return (side - width) / 2;
    case TTextAlign::Right: return side - width;
    case TTextAlign::Left: break;
  }
  return margin;
}

// A character as the line walk places it: its advance at four times the
// size, its place along the line and the line's place across the page, and
// the characters the layout has drawn so far.
struct TLaidChar {
  TLaidGlyphs& Laid;
  const TCharFormat& Format;
  const std::shared_ptr<const TGlyphRenderer>& Face;
  char32_t Code;
  int Height;
  std::int64_t Advance4;
  const TLineMetrics& Metrics;
  TTextAlign Align;
  std::int64_t Along;
  std::int64_t Across;
};

// The walk both writing directions share: lines one after another across the
// target from the margin, characters one after another along each line, each
// drawn by draw. The block size is what the lines reached, less the margins.
template <typename TDraw>
TTextBlockSize LayLines(const TRichText& text, TImg& target, int lineSpacing, int charSpacing, double scale,
                        bool vertical, TDraw draw) {
  const int margin = Trunc(6 * scale);
  const std::int64_t alongSide = vertical ? target.Height : target.Width;
  const std::int64_t acrossSide = vertical ? target.Width : target.Height;
  std::int64_t across = margin;
  std::int64_t longest = 0;
  TRunFace faceOf(vertical, !vertical);
  TLaidGlyphs laid;
  for (int line = 0; line < text.LineCount(); ++line) {
    ProcessMessagesGuarded();
    const TLineMetrics m = MeasureLine(text, line, charSpacing, scale, vertical);
    const TTextAlign align = text.Alignment(line);
    std::int64_t along = LineStart(align, alongSide, m.Width, margin);
    const std::u32string& characters = text.LineText(line);
    for (std::size_t i = 0; i < characters.size(); ++i) {
      const TCharFormat& format = text.Format(line, static_cast<int>(i));
      const int o = TTextObjDataF::PixelHeight(scale, format.Points());
      const auto& face = faceOf(format, 4 * o);
      std::int64_t w4 = face->Advance(characters[i]);
      if (i + 1 < characters.size()) w4 = WithSpacing(w4, scale * 4 * charSpacing, vertical);
      if (w4 <= 0) continue;
      draw(TLaidChar{laid, format, face, characters[i], o, w4, m, align, along, across});
      along += (w4 + 2) / 4 - 1;
    }
    longest = std::max(longest, along);
    across = Trunc(scale * lineSpacing + m.Height + static_cast<double>(across));
    if (across > acrossSide) break;
  }
  const int reach = std::max(1, Trunc(static_cast<double>(longest) - 6 * scale));
  const int lines = std::max(1, Trunc(static_cast<double>(across) - 6 * scale));
  return vertical ? TTextBlockSize{lines, reach} : TTextBlockSize{reach, lines};
}

}  // namespace

int TTextObjDataF::PixelHeight(double scale, int points) {
  return std::abs(Trunc(scale * points * kPointToPixel));
}

std::shared_ptr<const TGlyphRenderer> TTextObjDataF::Face(const TCharFormat& format, int height, bool vertical,
                                                          bool underline) {
  using TKey = std::tuple<std::string, int, bool, bool, bool, bool>;
  static std::map<TKey, std::shared_ptr<const TGlyphRenderer>> faces;
  const bool turned = vertical && !format.FontName.starts_with('@');
  TKey key{turned ? "@" + format.FontName : format.FontName, height, format.Bold, format.Italic,
           underline && format.Underline, format.StrikeOut};
  if (auto it = faces.find(key); it != faces.end()) return it->second;
  if (faces.size() >= kKeptFaces) std::erase_if(faces, [](const auto& entry) { return entry.second.use_count() == 1; });
  TFontRequest request;
  request.Name = std::get<0>(key);
  request.Height = height;
  request.Bold = format.Bold;
  request.Italic = format.Italic;
  request.Underline = std::get<4>(key);
  request.StrikeOut = format.StrikeOut;
  return faces[key] = std::make_shared<const TGlyphRenderer>(request);
}

TTextBlockSize TTextObjDataF::RenderHorizontal(const TRichText& text, TImg& target, int lineSpacing, int charSpacing,
                                               double scale) {
  return LayLines(text, target, lineSpacing, charSpacing, scale, false, [&](const TLaidChar& c) {
    const TLineMetrics& m = c.Metrics;
    const std::int64_t w4 = c.Advance4;
    // The character goes into a bitmap 4 w4 wide with its pen at w4, drawn
    // w4 wide from x - w4 / 4. Only the whole output columns its ink
    // reaches are made and drawn: the pixels are the same.
    int inkFrom = 0, inkTo = 0;
    c.Face->InkColumns(c.Code, inkFrom, inkTo);
    const std::int64_t first = std::clamp<std::int64_t>(w4 + inkFrom, 0, 4 * w4);
    const std::int64_t last = std::clamp<std::int64_t>(w4 + inkTo, 0, 4 * w4);
    const std::int64_t skipped = first / 4, columns = (last + 3) / 4 - skipped;
    std::int64_t top = c.Across;
    if (c.Align == TTextAlign::Centre) top = c.Across - (m.Big - c.Height) / 2;
    if (c.Align == TTextAlign::Right) top = c.Across + c.Height - m.Ascent;
    const std::int64_t left = c.Along - w4 / 4 + skipped;
    if (columns > 0 && left > INT32_MIN && left < INT32_MAX && top > INT32_MIN && top < INT32_MAX) {
      const TGray4Levels& levels =
          c.Laid.Find(c.Face, {c.Face.get(), c.Code, w4, m.Ascent, m.Height}, [&](TGray4Levels& made) {
            TMonoBitmap& bitmap = ClearedBitmap(4 * columns, 4 * std::int64_t{m.Height});
            c.Face->DrawChar(bitmap, static_cast<int>(w4 - 4 * skipped), 4 * m.Ascent, c.Code);
            ReduceGray4Glyph(bitmap, static_cast<int>(columns), m.Height, true, made);
          });
      DrawGray4Levels(target, levels, SwapRedBlue(c.Format.Color), static_cast<int>(left), static_cast<int>(top),
                      false);
    }
  });
}

TTextBlockSize TTextObjDataF::RenderVertical(const TRichText& text, TImg& target, int lineSpacing, int charSpacing,
                                             double scale) {
  return LayLines(text, target, lineSpacing, charSpacing, scale, true, [&](const TLaidChar& c) {
    const TCharFormat& format = c.Format;
    const std::int64_t w4 = c.Advance4;
    const int columnWidth = c.Metrics.Height;
    const std::int64_t side = (columnWidth - c.Height + 1) / 2 + c.Across;
    if (c.Along > INT32_MIN && c.Along < INT32_MAX && side > INT32_MIN && side < INT32_MAX) {
      // An underline runs beside the column.
      const int underline = format.Underline ? (columnWidth * 6) / 24 + 1 : 0;
      const TGray4Levels& levels =
          c.Laid.Find(c.Face, {c.Face.get(), c.Code, w4, 0, underline}, [&](TGray4Levels& made) {
            const int h4 = c.Face->CellHeight();
            TMonoBitmap& bitmap = ClearedBitmap(format.Italic ? 2 * w4 : w4, h4);
            c.Face->DrawChar(bitmap, 0, c.Face->Ascent(), c.Code);
            for (int row = 0; row < std::min(underline, bitmap.Height()); ++row)
              for (std::int64_t column = 0; column < std::min<std::int64_t>(w4, bitmap.Width()); ++column)
                bitmap.SetPixel(static_cast<int>(column), row, true);
            ReduceGray4Glyph(bitmap, static_cast<int>(format.Italic ? w4 / 2 : w4 / 4), h4 / 4, true, made);
          });
      DrawGray4Levels(target, levels, SwapRedBlue(format.Color), static_cast<int>(c.Along), static_cast<int>(side),
                      true);
    }
  });
}

TRect TTextObjDataF::Measure(const TRichText& text, bool vertical, int lineSpacing, int charSpacing) {
  int counted = text.LineCount();
  while (counted > 0 && text.LineLength(counted - 1) == 0) --counted;
  std::int64_t longest = 0;
  std::int64_t total = 0;
  for (int line = 0; line < counted; ++line) {
    std::int64_t width = 0;
    int height = PixelHeight(1, text.LineFormat(line).Points());
    const std::u32string& characters = text.LineText(line);
    TRunFace faceOf(vertical, true);
    for (std::size_t i = 0; i < characters.size(); ++i) {
      const TCharFormat& format = text.Format(line, static_cast<int>(i));
      const auto& face = faceOf(format, PixelHeight(1, format.Points()));
      const int advance = face->Advance(characters[i]);
      width += advance;
      if (i + 1 < characters.size()) width += charSpacing;
      height = std::max(height, face->CellHeight());
      // A leaning last letter reaches beyond its advance.
      if (i + 1 == characters.size() && characters[i] != ' ' && format.Italic) width += advance / 2;
    }
    ProcessMessagesGuarded();
    longest = std::max(longest, width);
    total += lineSpacing + height;
    if (total > kMeasureLimit) break;
  }
  total -= lineSpacing;
  longest = std::min<std::int64_t>(longest, kMeasureLimit);
  total = std::min<std::int64_t>(total, kMeasureLimit);
  // A line spacing that outweighs the lines leaves a side of one pixel.
  const std::int64_t along = longest + 12, across = std::max<std::int64_t>(total + 12, 1);
  return CentredBox(static_cast<std::int32_t>(vertical ? across : along), static_cast<std::int32_t>(vertical ? along : across));
}
