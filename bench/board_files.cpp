// Saving and reopening a whole board of 100 pages with 20 image parts each
// (about 200 MB of image streams), against copying the saved file with plain
// read and write (and fsync, as a save does) in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ProgramStart.h"
#include "model/Obj.h"
#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

constexpr int kPages = 100;
constexpr int kPartsPerPage = 20;
constexpr int kSide = 160;
constexpr int kImageBytes = kSide * kSide * 4;  // raw frames: 2000 of them make 200 MB
constexpr int kPiece = 64 * 1024;

std::string Folder() {
  static std::string folder = [] {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tarmola_boardbenchXXXXXX";
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

std::uint8_t Pattern(int i) { return static_cast<std::uint8_t>(i * 31 + 7); }

std::unique_ptr<TObj> MakeBoard() {
  auto root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  // No quality step: the pictures go into the file as they are, so the JPEG
  // board's time is that of its layout, not of re-encoding pictures.
  std::uint8_t* settings = root->GetPFile()->Header.data() + ContainerFormat::kSettings3Field;
  ContainerFormat::PutU32(settings, ContainerFormat::GetU32(settings) & ~0x10000u);
  for (int page = 1; page < kPages; ++page) root->InsertPage(page, std::to_string(page), -1);
  std::vector<std::uint8_t> bytes(kImageBytes);
  for (int i = 0; i < kImageBytes; ++i) bytes[static_cast<std::size_t>(i)] = Pattern(i);
  for (int page = 0; page < kPages; ++page)
    for (int n = 0; n < kPartsPerPage; ++n) {
      TObj* part = new TObj(root.get(), "img" + std::to_string(page) + "_" + std::to_string(n), kKindImage, page);
      part->Width = part->Height = kSide;
      part->X = n * 10;
      bytes[0] = static_cast<std::uint8_t>(page + n);
      TVFile stream(root->GetPFile(), part->GetPath() + "!0");
      stream.Write(bytes.data(), kImageBytes);
      part->ReopenStreams();
    }
  return root;
}

long long Expected() {
  long long sum = 0;
  for (int page = 0; page < kPages; ++page)
    for (int n = 0; n < kPartsPerPage; ++n)
      for (int done = 0; done < kImageBytes; done += kPiece)
        sum += (done == 0 ? static_cast<std::uint8_t>(page + n) : Pattern(done)) + Pattern(done + 1);
  return sum;
}

// The board as the program opens it: the container, the whole tree, and
// every image stream read through.
long long OpenBoard(const std::string& path) {
  std::unique_ptr<TObj> board = TObj::OpenBoard(path);
  if (board->Kind == kKindBlank || board->Children.size() != kPages * kPartsPerPage) std::abort();
  std::vector<std::uint8_t> piece(kPiece);
  long long sum = 0;
  for (TObj* part : board->Children) {
    TVFile stream(board->PFile.get(), part->GetPath() + "!0");
    if (stream.Size() != kImageBytes) std::abort();
    for (std::int32_t done = 0; done < kImageBytes; done += kPiece) {
      stream.Read(piece.data(), std::min(kPiece, kImageBytes - done));
      sum += piece[0] + piece[1];
    }
  }
  // Each stream's first piece starts with its own mark, the others with the pattern.
  if (sum != Expected()) std::abort();
  return sum;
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

template <typename Save>
void SaveAndReopen(benchmark::State& state, const char* file, Save&& save) {
  TFileM service;
  const std::string path = Folder() + "/" + file, copy = Folder() + "/copy.bin";
  double saving = 0, opening = 0, copying = 0;
  // One untimed round first: the process's memory and the system's file
  // cache are then as warm for the first timed round as for the others.
  {
    std::unique_ptr<TObj> board = MakeBoard();
    if (save(*board, path) != 0) std::abort();
  }
  PlainCopy(path, copy);
  benchmark::DoNotOptimize(OpenBoard(path));
  for (auto _ : state) {
    {
      std::unique_ptr<TObj> board = MakeBoard();
      auto start = TBenchClock::now();
      if (save(*board, path) != 0) std::abort();
      saving += SecondsSince(start);
    }
    copying += PlainCopy(path, copy);
    auto start = TBenchClock::now();
    benchmark::DoNotOptimize(OpenBoard(path));
    const double took = SecondsSince(start);
    opening += took;
    state.SetIterationTime(took);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["copy_s"] = copying / n;
  state.counters["save_s"] = saving / n;
  state.counters["open_s"] = opening / n;
  state.counters["save_to_copy"] = saving / copying;
  state.counters["open_to_copy"] = opening / copying;
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::filesystem::remove(path);
  std::filesystem::remove(copy);
}

void BM_NativeBoard200MB(benchmark::State& state) {
  SaveAndReopen(state, "board.tmr", [](TObj& board, const std::string& path) {
    return board.SaveBoard(path, false, -1);
  });
}
BENCHMARK(BM_NativeBoard200MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The thumbnail is drawn and encoded once; the pictures are not re-encoded.
void BM_JpegBoard200MB(benchmark::State& state) {
  SaveAndReopen(state, "board.jpeg", [](TObj& board, const std::string& path) { return board.SaveAsJpeg(path); });
}
BENCHMARK(BM_JpegBoard200MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
