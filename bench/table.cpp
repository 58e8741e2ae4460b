// Table parts at the sizes classes use: a 1000 x 800 table part showing 20
// of its 999 rows and 100 columns with a name column and a colour scale,
// rendered as a page paint asks for it (its picture then kept in "!2"),
// repainted after one cell was typed into (against the first rendering in
// the same run), and painted again from "!2"; against pixman filling the same
// cells plus FreeType rendering the same texts at the same size. Saving 99,900
// cells against typed writes of the same bytes into a stream, and reading a
// CSV file of 1,500 x 100 fields against splitting the file with string_view.

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BenchSupport.h"
#include "MadeOnce.h"
#include "ProgramStart.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/table/TableObjData.h"
#include "platform/FontAliases.h"
#include "platform/Iconv.h"
#include "platform/SafeFile.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr int kColumns = 100;
constexpr int kRows = 999;
constexpr int kShownRows = 20;
constexpr const char* kFont = "ＭＳ ゴシック";

std::string CellText(int column, int row) {
  if (column == 0) return "名前" + std::to_string(row);
  return std::to_string((column * 37 + row * 11) % 1000) + "." + std::to_string((column + row) % 10);
}

struct TTableBoard {
  TFileM files;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(root.get(), "table", kKindTable, 0);
  TTableObjData& table = *part->GetTypeData<TTableObjData>();

  TTableBoard() {
    root->Width = kWidth, root->Height = kHeight;
    part->Width = kWidth, part->Height = kHeight;
    table.Settings.fontname = kFont;
    table.SetTableSize(kColumns, kRows, false);
    for (int c = 0; c < kColumns; ++c)
      for (int r = 0; r < kRows; ++r) table.Cells[static_cast<std::size_t>(c * kRows + r)] = CellText(c, r);
    TTableDispItem& item = table.DispItems[0];
    item.rowe = kShownRows;
    item.colname = 1;
    item.cols = 1;
    item.imgtype = static_cast<std::int8_t>(TCellColouring::Scale);
    root->ApplyPagePosition(2, nullptr);
  }
  void Paint(TImg& page) { part->DrawPart(page, page.Bounds, TPartTransform{}, root.get(), 1, 1); }
};

// The first rendering of the table in this process: fonts opened, glyphs
// drawn for the first time, the picture's memory touched first.
double FirstRenderMs() {
  static const double ms = [] {
    TTableBoard& board = MadeOnce<TTableBoard>();
    TImg page(kWidth, kHeight);
    const auto start = TBenchClock::now();
    board.table.OnDataChanged(nullptr, 0);
    board.Paint(page);
    return SecondsSince(start) * 1000;
  }();
  return ms;
}

void BM_TableRender(benchmark::State& state) {
  TTableBoard& board = MadeOnce<TTableBoard>();
  TImg page(kWidth, kHeight);
  FirstRenderMs();
  for (auto _ : state) {
    // A setting changes each time (the frame's colour by one step), so that
    // the whole table renders, not only the rows of changed cells.
    board.table.Settings.framelinecolor ^= 1;
    board.table.OnDataChanged(nullptr, 0);
    board.Paint(page);
    benchmark::DoNotOptimize(page.Pixels[0]);
  }
}
BENCHMARK(BM_TableRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// A cell typed into (as the data editor writes it back) and the board's
// repaint that follows.
void BM_TableOneCellRepaint(benchmark::State& state) {
  TTableBoard& board = MadeOnce<TTableBoard>();
  TImg page(kWidth, kHeight);
  FirstRenderMs();
  int n = 0;
  for (auto _ : state) {
    board.table.Cells[static_cast<std::size_t>(5 * kRows + 3)] = std::to_string(n++ % 1000) + ".5";
    board.table.OnDataChanged(nullptr, 0);
    board.Paint(page);
    benchmark::DoNotOptimize(page.Pixels[0]);
  }
}
BENCHMARK(BM_TableOneCellRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TablePaintKept(benchmark::State& state) {
  TTableBoard& board = MadeOnce<TTableBoard>();
  TImg page(kWidth, kHeight);
  board.Paint(page);
  for (auto _ : state) {
    board.Paint(page);
    benchmark::DoNotOptimize(page.Pixels[0]);
  }
}
BENCHMARK(BM_TablePaintKept)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same cells filled by pixman, the same texts rendered by
// FreeType in black and white at the size the table draws them (twice the
// row's pixels times 0.9).
struct TPeer {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight);
  pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
  std::vector<std::string> texts;

  TPeer() {
    FT_Init_FreeType(&library);
    FcInit();
    const std::string family = ResolveFontAlias(kFont);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(kHeight * 1.8 / kShownRows));
    for (int r = 0; r < kShownRows; ++r)
      for (int c = 0; c < kColumns; ++c) texts.push_back(CellText(c, r));
  }
  ~TPeer() {
    pixman_image_unref(image);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }

  void Draw() {
    const int cw = kWidth / kColumns, rh = kHeight / kShownRows;
    for (int r = 0; r < kShownRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        const pixman_color_t colour{static_cast<std::uint16_t>(c * 600), 0, static_cast<std::uint16_t>(r * 3000), 0xFFFF};
        // Cells overlap their right and bottom neighbours by a pixel, as the table's do.
        const int w = std::min(cw + 1, kWidth - c * cw), h = std::min(rh + 1, kHeight - r * rh);
        const pixman_rectangle16_t rect{static_cast<std::int16_t>(c * cw), static_cast<std::int16_t>(r * rh),
                                        static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &colour, 1, &rect);
      }
    std::size_t glyphs = 0;
    for (const std::string& text : texts) {
      for (std::size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length && at + i < text.size(); ++i) code = code << 6 | (text[at + i] & 0x3F);
        at += length;
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) glyphs += face->glyph->bitmap.rows;
      }
    }
    benchmark::DoNotOptimize(glyphs);
  }
};

void BM_PeerCellsAndTexts(benchmark::State& state) {
  static TPeer peer;
  for (auto _ : state) {
    peer.Draw();
    benchmark::DoNotOptimize(peer.pixels[0]);
  }
}
BENCHMARK(BM_PeerCellsAndTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TableSave(benchmark::State& state) {
  TTableBoard& board = MadeOnce<TTableBoard>();
  int n = 0;
  for (auto _ : state) {
    // A change each time, so that every save writes.
    board.table.Cells[0] = std::to_string(n++);
    board.table.Save(false);
  }
}
BENCHMARK(BM_TableSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same fields as typed writes into a stream of the same container.
void BM_PeerTypedWrites(benchmark::State& state) {
  TTableBoard& board = MadeOnce<TTableBoard>();
  const TTableObjData& t = board.table;
  TVFile stream(board.root->GetPFile(), "peer");
  for (auto _ : state) {
    stream.Clear();
    stream.Seek(0);
    stream.WriteInt(0);
    stream.WriteInt(t.ColCount);
    stream.WriteInt(t.RowCount);
    for (std::int32_t w : t.ColWidths) stream.WriteInt(w);
    for (std::int32_t h : t.RowHeights) stream.WriteInt(h);
    for (const std::string& cell : t.Cells) stream.WriteString(cell);
    std::uint8_t records[kSettingsBytes + 4 + kDispItemBytes + 9] = {};
    stream.Write(records, sizeof records);
  }
}
BENCHMARK(BM_PeerTypedWrites)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string& CsvFile() {
  static const std::string path = [] {
    std::string text;
    for (int r = 0; r < 1500; ++r) {
      for (int c = 0; c < 100; ++c) text += (c ? "," : "") + CellText(c, r);
      text += "\r\n";
    }
    // In the system code page, as the classes' spreadsheets write it.
    const std::string local = Utf8ToCp932(text);
    const std::string name = "/tmp/tarmola_bench_table.csv";
    WriteFileSafely(name, std::vector<std::uint8_t>(local.begin(), local.end()));
    return name;
  }();
  return path;
}

void BM_TableLoadCsv(benchmark::State& state) {
  TTableBoard& board = MadeOnce<TTableBoard>();
  const std::string& path = CsvFile();
  for (auto _ : state) board.table.LoadCsv(path, 0, 0, "");
}
BENCHMARK(BM_TableLoadCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the file read and cut into fields with string_view.
void BM_PeerSplitCsv(benchmark::State& state) {
  const std::string& path = CsvFile();
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes;
    ReadWholeFile(path, bytes, 1 << 30);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == ',' || text[i] == '\n') {
        std::string_view field = text.substr(start, i - start);
        if (!field.empty() && field.back() == '\r') field.remove_suffix(1);
        fields.emplace_back(field);
        start = i + 1;
      }
    }
    benchmark::DoNotOptimize(fields.data());
  }
}
BENCHMARK(BM_PeerSplitCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    const auto ratio = [&](const char* ours, const char* peer) -> double {
      const auto a = reporter.Time(std::string(ours) + "/real_time"), b = reporter.Time(std::string(peer) + "/real_time");
      return a && b ? *a / *b : 0;
    };
    const auto time = [&](const char* name) { return reporter.Time(std::string(name) + "/real_time").value_or(0); };
    std::printf("\nTable render (%d x %d, %d of %d rows, %d columns, name column, colour scale): %.2f ms (goal: under 30 ms),"
                " %.2f times pixman cells plus FreeType texts\n",
                kWidth, kHeight, kShownRows, kRows, kColumns, time("BM_TableRender"),
                ratio("BM_TableRender", "BM_PeerCellsAndTexts"));
    const double repaint = time("BM_TableOneCellRepaint");
    const double repaintCpu = reporter.CpuTime("BM_TableOneCellRepaint/real_time").value_or(0);
    std::printf("Repaint after a one-cell change: %.2f ms (%.2f ms of processor time; goal: under 10 ms), %.2f times the"
                " first render in this run (%.2f ms), %.2f times a whole render, %.2f times pixman cells plus FreeType"
                " texts (load %s)\n",
                repaint, repaintCpu, repaint / std::max(FirstRenderMs(), 1e-9), FirstRenderMs(),
                ratio("BM_TableOneCellRepaint", "BM_TableRender"), ratio("BM_TableOneCellRepaint", "BM_PeerCellsAndTexts"),
                MachineLoad().c_str());
    PrintGoal("8 table: repaint after a one-cell change under 10 ms", Figure(repaint, 2, "ms"), "first render",
              repaint / std::max(FirstRenderMs(), 1e-9), repaint < 10);
    std::printf("Paint from the kept picture: %.3f ms, %.1f times cheaper than a render (goal: at least 20)\n",
                time("BM_TablePaintKept"), time("BM_TableRender") / std::max(time("BM_TablePaintKept"), 1e-9));
    std::printf("Save of %d cells: %.2f ms, %.2f times typed writes of the same bytes\n", kColumns * kRows,
                time("BM_TableSave"), ratio("BM_TableSave", "BM_PeerTypedWrites"));
    std::printf("LoadCsv of 1500 x 100 fields: %.2f ms, %.2f times splitting the file with string_view\n",
                time("BM_TableLoadCsv"), ratio("BM_TableLoadCsv", "BM_PeerSplitCsv"));
  });
}
