// Rendering a text part of 2048 characters of 50 points in mixed formats
// into its streams "!1" and "!2", as the first paint after a change does,
// against HarfBuzz shaping and FreeType anti-aliased rasterising of the same
// characters at the same sizes, blended into a picture of the same size.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "MadeOnce.h"
#include "ProgramStart.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/RichText.h"
#include "parts/TextLayout.h"
#include "parts/TextObjData.h"
#include "platform/Utf8.h"
#include "storage/FileM.h"

namespace {

constexpr int kCharacters = 2048;
// With a break before every 48th character there are 42 breaks (at 48 to 2016), giving 43 lines,
// the last of 32 characters.
constexpr int kLineLength = 48;
constexpr const char* kFontFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Runs of eight characters cycle through five formats of 40 to 60 points.
TCharFormat FormatOf(int run) {
  // Example: character 100 is in run 12, and 12 % 5 = 2 gives italic at 50 points; only 40, 50 and
  // 60 points ever come out.
  TCharFormat f;
  f.SetPoints(50);
  switch (run % 5) {
    case 1: f.Bold = true, f.Color = 0xC00000; break;
    case 2: f.Italic = true, f.Color = 0x0040C0; break;
    case 3: f.Underline = true, f.SetPoints(40); break;
    case 4: f.SetPoints(60); break;
    default: break;
  }
  return f;
}

TRichText MixedText() {
  // The source is indexed by code point, so each Japanese character counts as one of the 2048.
  const std::u32string source = Utf8ToCodePoints("日本語のテキストとEnglish words 0123、かな漢字まじり。");
  TRichText text;
  for (int i = 0; i < kCharacters; ++i) {
    // The break takes the format of the run it falls in and goes before that run's character.
    if (i > 0 && i % kLineLength == 0) text.AddBreak(FormatOf(i / 8), TTextAlign::Left);
    text.AddChar(source[static_cast<std::size_t>(i) % source.size()], FormatOf(i / 8));
  }
  return text;
}

struct TBoard {
  TFileM files;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(root.get(), "text", kKindText, 0);
  TTextObjData* data = part->GetTypeData<TTextObjData>();
  TRichText text = MixedText();

  TBoard() {
    // The constructor stores and renders once, so the timed loop always re-renders an existing
    // part.
    data->StoreFromRichEdit(&text, true, nullptr);
    data->Render(nullptr);
  }
};

void BM_RenderTextPart(benchmark::State& state) {
  TBoard& board = MadeOnce<TBoard>();
  for (auto _ : state) {
    // MarkChanged before each Render makes every iteration a full render, as the first paint after
    // an edit would be.
    board.data->MarkChanged(nullptr);
    board.data->Render(nullptr);
  }
  SetPixelRate(state, double(board.part->Width) * board.part->Height);
}
BENCHMARK(BM_RenderTextPart)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: each run shaped by HarfBuzz and its glyphs rasterised by
// FreeType with anti-aliasing into the picture, line under line.
class TShaper {
 public:
  // One face and HarfBuzz font is loaded per point size, at the pixel height the part computes, so
  // both sides draw glyphs of the same size.
  TShaper() {
    FT_Init_FreeType(&library_);
    for (const int points : {40, 50, 60}) {
      FT_Face face = nullptr;
      FT_New_Face(library_, kFontFile, 0, &face);
      FT_Set_Pixel_Sizes(face, 0, TTextObjDataF::PixelHeight(1, points));
      faces_[points] = face;
      fonts_[points] = hb_ft_font_create_referenced(face);
    }
  }
  ~TShaper() {
    // The HarfBuzz fonts hold references to the faces, so they are destroyed first, then the
    // faces, then the library.
    for (auto& [points, font] : fonts_) hb_font_destroy(font);
    for (auto& [points, face] : faces_) FT_Done_Face(face);
    FT_Done_FreeType(library_);
  }

  // Each line is split into maximal runs of equal format, and each run is shaped and rasterised
  // from x = 6; the line advances by the tallest face height of its runs, so a line mixing 40 and
  // 60 points steps by the 60-point height.
  void Draw(const TRichText& text, TImg& image) {
    int y = 0;
    for (int line = 0; line < text.LineCount(); ++line) {
      const std::u32string& characters = text.LineText(line);
      int x = 6;
      int height = 0;
      for (std::size_t start = 0; start < characters.size();) {
        const TCharFormat& format = text.Format(line, static_cast<int>(start));
        std::size_t end = start;
        while (end < characters.size() && text.Format(line, static_cast<int>(end)) == format) ++end;
        const int points = format.Points();
        FT_Face face = faces_[points];
        // FreeType metrics and HarfBuzz advances are 26.6 fixed point; shifting right by 6 gives
        // whole pixels.
        height = std::max(height, static_cast<int>(face->size->metrics.height >> 6));
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(characters.data() + start),
                            static_cast<int>(end - start), 0, static_cast<int>(end - start));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(fonts_[points], buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
        // The baseline sits one ascender below the line's top, so glyph tops land at baseline
        // minus bitmap_top.
        const int baseline = y + static_cast<int>(face->size->metrics.ascender >> 6);
        for (unsigned i = 0; i < count; ++i) {
          // After shaping, info[i].codepoint holds a glyph index; a glyph that fails to load or
          // render is not blended, but the pen still moves by its advance.
          if (FT_Load_Glyph(face, info[i].codepoint, FT_LOAD_DEFAULT) == 0 &&
              FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
            Blend(image, face->glyph->bitmap, x + face->glyph->bitmap_left, baseline - face->glyph->bitmap_top,
                  format.Color);
          x += position[i].x_advance >> 6;
        }
        hb_buffer_destroy(buffer);
        start = end;
      }
      y += height;
    }
  }

 private:
  // Coverage is one byte per pixel, rows are pitch bytes apart, and pixels outside the image or
  // with zero coverage are skipped; the top byte keeps the larger of old alpha and coverage, and
  // the low 24 bits become the run's colour, so alpha 0x40 under coverage 0x80 becomes 0x80.
  static void Blend(TImg& image, const FT_Bitmap& bitmap, int left, int top, std::uint32_t colour) {
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int y = top + static_cast<int>(row);
      if (y < 0 || y >= image.Height) continue;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        const int x = left + static_cast<int>(column);
        const std::uint32_t a = bitmap.buffer[row * bitmap.pitch + column];
        if (x < 0 || x >= image.Width || a == 0) continue;
        std::uint32_t& pixel = image.Pixels[y * image.Width + x];
        pixel = (std::max(pixel >> 24, a) << 24) | colour;
      }
    }
  }

  FT_Library library_ = nullptr;
  std::map<int, FT_Face> faces_;
  std::map<int, hb_font_t*> fonts_;
};

void BM_ShapeAndRasterise(benchmark::State& state) {
  TBoard& board = MadeOnce<TBoard>();
  // The fonts are loaded once, outside the timing.
  TShaper shaper;
  TImg image(TRect{0, 0, board.part->Width, board.part->Height});
  for (auto _ : state) {
    // Blend keeps the largest alpha, so the picture is cleared each pass; otherwise every pass
    // would start from the alpha of the one before.
    image.Fill(0);
    shaper.Draw(board.text, image);
    benchmark::DoNotOptimize(image.Pixels[0]);
  }
  SetPixelRate(state, double(board.part->Width) * board.part->Height);
}
BENCHMARK(BM_ShapeAndRasterise)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    // The picture size is read from the shared board after its first render, as both benchmarks
    // used it.
    if (const auto text = reporter.Against("BM_RenderTextPart/real_time", "BM_ShapeAndRasterise/real_time"))
      std::printf("\nText part of %d mixed characters (%d x %d) into \"!1\" and \"!2\": %.1f ms (aim under 100 ms), "
                  "%.2f times HarfBuzz shaping and FreeType smooth rasterising (%.1f ms)\n",
                  kCharacters, MadeOnce<TBoard>().part->Width, MadeOnce<TBoard>().part->Height, text->Ours,
                  text->Ratio(), text->Peer);
  });
}
