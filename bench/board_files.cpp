// Saving and reopening whole boards of 1, 10 and 100 pages with 20 image
// parts each (2 MB of image streams a page): the save against copying the
// saved file with plain read and write and fsync, as a save makes it durable
// (goal: within 3 times); the open and the drawing of every page, which
// reads every part's stream, against reading the file's bytes once and
// pixman drawing the same pages from pictures in memory (goal: within 2
// times), so that the row shows what opening and reading add; and the open
// with every stream read whole but nothing drawn, against reading the file
// once (goal: within 1.3 times). Native boards are the goals; JPEG boards are
// shown beside them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pixman.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchBoard.h"
#include "BenchSupport.h"
#include "ProgramStart.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "model/OpenedRoot.h"
#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

constexpr int kPartsPerPage = 20;
constexpr int kSide = 160;
constexpr int kImageBytes = kSide * kSide * 4;  // raw frames: 2000 of them make 200 MB
constexpr int kPiece = 64 * 1024;
// The board's page, as the window shows it.
constexpr int kPageWidth = 1280;
constexpr int kPageHeight = 720;
constexpr std::uint32_t kPaper = 0xFFFFFFFF;

std::string Folder() {
  static std::string folder = [] {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tarmola_boardbenchXXXXXX";
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

std::uint8_t Pattern(int i) { return bench_board::PagesPattern(i); }

std::unique_ptr<TObj> MakeBoard(int pages) {
  std::unique_ptr<TObj> root = bench_board::PicturePages(pages, kPartsPerPage, kSide);
  // The program's boards have an image root; another would be converted at
  // every open.
  MakeOpenedRootImage(*root);
  // No quality step: the pictures go into the file as they are, so the JPEG
  // board's time is that of its layout, not of re-encoding pictures.
  std::uint8_t* settings = root->GetPFile()->Header.data() + ContainerFormat::kSettings3Field;
  ContainerFormat::PutU32(settings, ContainerFormat::GetU32(settings) & ~0x10000u);
  return root;
}

long long Expected(int pages) {
  long long sum = 0;
  for (int page = 0; page < pages; ++page)
    for (int n = 0; n < kPartsPerPage; ++n)
      for (int done = 0; done < kImageBytes; done += kPiece)
        sum += (done == 0 ? static_cast<std::uint8_t>(page + n) : Pattern(done)) + Pattern(done + 1);
  return sum;
}

// The board as the program opens and shows it: the container, the whole
// tree, and every page drawn, which reads each part's picture from its
// stream.
std::uint32_t OpenAndDraw(const std::string& path, int pages) {
  std::unique_ptr<TObj> board = TObj::OpenBoard(path);
  if (board->Kind == kKindBlank || board->Children.size() != static_cast<std::size_t>(pages * kPartsPerPage)) std::abort();
  // Each page is drawn as the window repaints it: into a fresh picture
  // filled with the paper, centred on the board's origin.
  const std::int32_t w = board->Width, h = board->Height;
  const TRect whole{-(w / 2), -(h / 2), w - w / 2, h - h / 2};
  std::uint32_t mix = 0;
  for (int p = 0; p < pages; ++p) {
    TImg page(whole, kPaper);
    board->Draw(board.get(), page, p, 1, 1);
    // The first part sits at the page's centre: a page left blank drew nothing.
    const std::uint32_t centre = page.Pixels[std::int64_t{kPageHeight / 2} * kPageWidth + kPageWidth / 2];
    if (centre == kPaper) std::abort();
    mix ^= centre;
  }
  return mix;
}

// The board as opened to read its pictures: the container, the whole tree
// and every part's stream read whole, nothing drawn. The streams must read
// back as written: each stream's first piece starts with its own mark, the
// others with the pattern.
long long OpenAndRead(const std::string& path, int pages) {
  std::unique_ptr<TObj> board = TObj::OpenBoard(path);
  if (board->Kind == kKindBlank || board->Children.size() != static_cast<std::size_t>(pages * kPartsPerPage)) std::abort();
  std::vector<std::uint8_t> piece(kPiece);
  long long sum = 0;
  for (TObj* part : board->Children) {
    TVFile stream(board->PFile.get(), part->GetPath() + "!0");
    if (stream.Size() != kImageBytes) std::abort();
    for (std::int32_t done = 0; done < kImageBytes; done += kPiece) {
      const std::int32_t size = std::min(kPiece, kImageBytes - done);
      if (stream.Read(piece.data(), size) != size) std::abort();
      sum += piece[0] + piece[1];
    }
  }
  if (sum != Expected(pages)) std::abort();
  return sum;
}

// The same pages drawn by pixman: each page a fresh picture filled with the
// paper and the parts' pictures (premultiplied, as pixman wants them)
// composited over it from memory, without file, tree or stream.
double PixmanDrawing(int pages) {
  std::vector<std::vector<std::uint32_t>> bits(kPartsPerPage, std::vector<std::uint32_t>(kSide * kSide));
  std::vector<pixman_image_t*> pictures;
  for (int n = 0; n < kPartsPerPage; ++n) {
    std::vector<std::uint32_t>& picture = bits[static_cast<std::size_t>(n)];
    for (int i = 0; i < kSide * kSide; ++i) {
      const std::uint32_t a = Pattern(4 * i + 3);
      auto channel = [&](int k) { return static_cast<std::uint32_t>(Pattern(4 * i + k)) * a / 255; };
      picture[static_cast<std::size_t>(i)] = a << 24 | channel(2) << 16 | channel(1) << 8 | channel(0);
    }
    pictures.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, picture.data(), kSide * 4));
  }
  auto start = TBenchClock::now();
  std::uint32_t mix = 0;
  for (int p = 0; p < pages; ++p) {
    // Left uncleared, as our page is: the paper is its first write.
    const std::unique_ptr<std::uint32_t[]> bytes(new std::uint32_t[std::size_t{kPageWidth} * kPageHeight]);
    pixman_image_t* page = pixman_image_create_bits(PIXMAN_a8r8g8b8, kPageWidth, kPageHeight, bytes.get(),
                                                    kPageWidth * 4);
    const pixman_color_t paper{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const pixman_rectangle16_t all{0, 0, kPageWidth, kPageHeight};
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, page, &paper, 1, &all);
    for (int n = 0; n < kPartsPerPage; ++n)
      pixman_image_composite32(PIXMAN_OP_OVER, pictures[static_cast<std::size_t>(n)], nullptr, page, 0, 0, 0, 0,
                               kPageWidth / 2 + n * 10, kPageHeight / 2, kSide, kSide);
    mix ^= bytes[std::size_t{kPageHeight / 2} * kPageWidth + kPageWidth / 2];
    pixman_image_unref(page);
  }
  benchmark::DoNotOptimize(mix);
  const double seconds = SecondsSince(start);
  for (pixman_image_t* picture : pictures) pixman_image_unref(picture);
  return seconds;
}

// The least any drawing of these pages can cost: each page filled with the
// paper and its pictures composited from memory, without file, tree or
// stream. Set beside the read, it shows how much of the goal's time is left
// for opening and reading.
double DrawingAlone(int pages) {
  std::vector<TImg> pictures;
  pictures.reserve(kPartsPerPage);
  for (int n = 0; n < kPartsPerPage; ++n) {
    TImg& picture = pictures.emplace_back(kSide, kSide);
    auto* bytes = reinterpret_cast<std::uint8_t*>(picture.Pixels);
    for (int i = 0; i < kImageBytes; ++i) bytes[i] = Pattern(i);
  }
  const TRect whole{-(kPageWidth / 2), -(kPageHeight / 2), kPageWidth - kPageWidth / 2, kPageHeight - kPageHeight / 2};
  auto start = TBenchClock::now();
  std::uint32_t mix = 0;
  for (int p = 0; p < pages; ++p) {
    TImg page(whole, kPaper);
    for (int n = 0; n < kPartsPerPage; ++n)
      pictures[static_cast<std::size_t>(n)].DrawTo(page, TRect{n * 10, 0, n * 10 + kSide, kSide}, 255);
    mix ^= page.Pixels[std::int64_t{kPageHeight / 2} * kPageWidth + kPageWidth / 2];
  }
  benchmark::DoNotOptimize(mix);
  return SecondsSince(start);
}

// The file copied with read and write, made durable like a save.
double PlainCopy(const std::string& from, const std::string& to) {
  std::vector<char> buffer(kPiece);
  auto start = TBenchClock::now();
  int in = open(from.c_str(), O_RDONLY);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (ssize_t n; (n = read(in, buffer.data(), buffer.size())) > 0;)
    if (write(out, buffer.data(), static_cast<std::size_t>(n)) != n) std::abort();
  fsync(out);
  close(out);
  close(in);
  return SecondsSince(start);
}

// The file's bytes read once.
double PlainRead(const std::string& from) {
  std::vector<char> buffer(kPiece);
  auto start = TBenchClock::now();
  int in = open(from.c_str(), O_RDONLY);
  long long sum = 0;
  for (ssize_t n; (n = read(in, buffer.data(), buffer.size())) > 0;) sum += buffer[0];
  close(in);
  benchmark::DoNotOptimize(sum);
  return SecondsSince(start);
}

template <typename Save>
void SaveAndReopen(const char* kind, const char* file, int pages, int repetitions, bool goals, Save&& save) {
  TFileM service;
  const std::string path = Folder() + "/" + file, copy = Folder() + "/copy.bin";
  std::vector<double> saving, opening, copying, reading, drawing, streams, pixman;
  // One untimed round first: the process's memory and the system's file
  // cache are then as warm for the first timed round as for the others.
  {
    std::unique_ptr<TObj> board = MakeBoard(pages);
    if (save(*board, path) != 0) std::abort();
  }
  PlainCopy(path, copy);
  OpenAndRead(path, pages);
  benchmark::DoNotOptimize(OpenAndDraw(path, pages));
  for (int round = 0; round < repetitions; ++round) {
    {
      std::unique_ptr<TObj> board = MakeBoard(pages);
      auto start = TBenchClock::now();
      if (save(*board, path) != 0) std::abort();
      saving.push_back(SecondsSince(start));
    }
    copying.push_back(PlainCopy(path, copy));
    reading.push_back(PlainRead(path));
    auto start = TBenchClock::now();
    benchmark::DoNotOptimize(OpenAndDraw(path, pages));
    opening.push_back(SecondsSince(start));
    drawing.push_back(DrawingAlone(pages));
    start = TBenchClock::now();
    benchmark::DoNotOptimize(OpenAndRead(path, pages));
    streams.push_back(SecondsSince(start));
    pixman.push_back(PixmanDrawing(pages));
  }
  const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::filesystem::remove(path);
  std::filesystem::remove(copy);
  const double save_s = SpreadOf(saving).Median, copy_s = SpreadOf(copying).Median;
  const double open_s = SpreadOf(opening).Median, read_s = SpreadOf(reading).Median;
  std::printf("%s board of %d pages (%.1f MB): save %.4f s, copy+fsync %.4f s (%.2f x); open+draw %.4f s, "
              "read once %.4f s (%.2f x)\n",
              kind, pages, megabytes, save_s, copy_s, save_s / copy_s, open_s, read_s, open_s / read_s);
  if (!goals) return;
  const double draw_s = SpreadOf(drawing).Median, pixman_s = SpreadOf(pixman).Median;
  const double streams_s = SpreadOf(streams).Median;
  std::printf("  drawing the same pages from pictures in memory alone: %.4f s (%.2f x the read), by pixman %.4f s; "
              "open and read every stream %.4f s\n",
              draw_s, draw_s / read_s, pixman_s, streams_s);
  const std::string size = std::to_string(pages) + (pages == 1 ? " page" : " pages");
  PrintGoal("4 board files: board save within 3 x a copy with fsync, " + size, Figure(save_s * 1000, 2, "ms"),
            "copy+fsync " + Figure(copy_s * 1000, 2, "ms"), save_s / copy_s, save_s <= 3 * copy_s);
  const double peer_s = read_s + pixman_s;
  PrintGoal("4 board files: open, read every stream and draw the pages within 2 x reading the file once "
            "+ pixman drawing them, " + size,
            Figure(open_s * 1000, 2, "ms"), "read once + pixman " + Figure(peer_s * 1000, 2, "ms"), open_s / peer_s,
            open_s <= 2 * peer_s);
  PrintGoal("4 board files: open and read every stream within 1.3 x reading the file once, " + size,
            Figure(streams_s * 1000, 2, "ms"), "read once " + Figure(read_s * 1000, 2, "ms"), streams_s / read_s,
            streams_s <= 1.3 * read_s);
}

}  // namespace

int main() {
  int repetitions = 5;
  if (const char* r = getenv("TARMOLA_BENCH_REPETITIONS")) repetitions = std::max(5, std::atoi(r));
  for (int pages : {1, 10, 100}) {
    SaveAndReopen("native", "board.tmr", pages, repetitions, true, [](TObj& board, const std::string& path) {
      return board.SaveBoard(path, false, -1);
    });
    // The thumbnail is drawn and encoded once; the pictures are not re-encoded.
    SaveAndReopen("JPEG", "board.jpeg", pages, repetitions, false,
                  [](TObj& board, const std::string& path) { return board.SaveAsJpeg(path); });
  }
  return 0;
}
