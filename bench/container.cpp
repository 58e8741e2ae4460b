// Container throughput against plain write, fsync and read of the same
// bytes at 10 MB, 200 MB and 1 GB (goal: within 1.3 times), the spread of
// the 10 MB save (slowest against fastest of 7: a save must not cost more
// because of what the heap went through before it), and the cost of an
// in-place save after a small change against a full save.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/CloseAside.h"
#include "platform/HeapSettings.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

constexpr int kStreamBytes = 200 * 1024;  // 1000 streams: 200 MB
constexpr int kPiece = 64 * 1024;
constexpr int kStreams = 1000;

std::string Folder() {
  static std::string folder = [] {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tarmola_benchXXXXXX";
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

std::string StreamName(int i) { return "P" + std::to_string(i) + "!0"; }

std::vector<std::uint8_t> Content() {
  std::vector<std::uint8_t> bytes(kPiece);
  for (int i = 0; i < kPiece; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return bytes;
}

// Bytes this process has handed to write calls so far.
long long WrittenBytes() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return 0;
}

// Streams of 200 KB written into the container.
void FillStreams(TPFile& file, int streams) {
  const std::vector<std::uint8_t> piece = Content();
  for (int i = 0; i < streams; ++i) {
    TVFile stream(&file, StreamName(i));
    for (int done = 0; done < kStreamBytes; done += kPiece)
      stream.Write(piece.data(), std::min(kPiece, kStreamBytes - done));
  }
}

// Streams of 200 KB written into a new container, which is saved to path.
// Answers the seconds of the save alone.
double WriteBoard(const std::string& path, int streams = kStreams) {
  TPFile file("");
  FillStreams(file, streams);
  auto start = TBenchClock::now();
  if (file.SaveNative(path, false) != 0) std::abort();
  return SecondsSince(start);
}

long long ReadBoard(const std::string& path, int streams) {
  std::vector<std::uint8_t> piece(kPiece);
  TPFile file(path);
  long long sum = 0;
  for (int i = 0; i < streams; ++i) {
    TVFile stream(&file, StreamName(i));
    for (int done = 0; done < kStreamBytes; done += kPiece) {
      stream.Read(piece.data(), std::min(kPiece, kStreamBytes - done));
      sum += piece[0];
    }
  }
  return sum;
}

// The same bytes written to one file with write (and fsync, as a save does)
// and read back with read. The peer takes the short way a save may not: it
// cuts the old file at its open, so that a crash before its fsync loses both
// boards, and it writes the bytes once. A container writes the streams into
// its temp file, then copies them into a new file beside the board, flushes
// it, moves it over the old board and flushes the folder. The peer frees
// the old file's blocks inside its open; a save holds the old board across
// the move and lets a worker free them after it, while the user goes on;
// that work is over before the peer's clock starts, so that the peer does
// not share the disk with it.
// written: the seconds of the write and its fsync alone.
double PlainWriteRead(const std::string& path, int streams, double& written) {
  const std::vector<std::uint8_t> piece = Content();
  std::vector<std::uint8_t> in(kPiece);
  auto start = TBenchClock::now();
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  for (int i = 0; i < streams; ++i)
    for (int done = 0; done < kStreamBytes; done += kPiece)
      if (write(fd, piece.data(), std::min(kPiece, kStreamBytes - done)) < 0) std::abort();
  fsync(fd);
  close(fd);
  written = SecondsSince(start);
  fd = open(path.c_str(), O_RDONLY);
  long long sum = 0;
  for (ssize_t n; (n = read(fd, in.data(), kPiece)) > 0;) sum += in[0];
  close(fd);
  benchmark::DoNotOptimize(sum);
  return SecondsSince(start);
}

// Write, save and read of megabytes of streams against the plain peer,
// alternating, repetitions times: the medians, the spread and the goal row.
void MeasureWriteRead(int megabytes, int repetitions) {
  TFileM service;
  const int streams = megabytes * 1024 * 1024 / kStreamBytes;
  const std::string board = Folder() + "/board.brd", plain = Folder() + "/plain.bin";
  std::vector<double> ours, peer, saves, plainWrites;
  // The process's first save fills the page pool (first touch of fresh
  // memory, once per process); the rounds measure the saves after it.
  WriteBoard(board, streams);
  for (int round = 0; round < repetitions; ++round) {
    auto start = TBenchClock::now();
    saves.push_back(WriteBoard(board, streams));
    benchmark::DoNotOptimize(ReadBoard(board, streams));
    ours.push_back(SecondsSince(start));
    SettleClosesAside();
    double written = 0;
    peer.push_back(PlainWriteRead(plain, streams, written));
    plainWrites.push_back(written);
  }
  std::filesystem::remove(board);
  std::filesystem::remove(plain);
  const TSpread o = SpreadOf(ours), p = SpreadOf(peer), s = SpreadOf(saves);
  std::printf("container write+save+read of %d MB (%d streams): median %.3f s (%.3f..%.3f, save %.3f s); "
              "plain write+fsync+read %.3f s (%.3f..%.3f); ratio %.2f\n",
              megabytes, streams, o.Median, ours.front(), o.Max, s.Median, p.Median, peer.front(), p.Max,
              o.Median / p.Median);
  PrintGoal("4 board files: container write+save+read within 1.3 x write+fsync+read, " + std::to_string(megabytes) +
                " MB",
            Figure(o.Median, 3, "s"), "write+fsync+read " + Figure(p.Median, 3, "s"), o.Median / p.Median,
            o.Median <= 1.3 * p.Median);
  if (megabytes != 10) return;
  const double fastest = saves.front(), slowest = saves.back();
  std::printf("10 MB save of %zu after a first one: fastest %.1f ms, median %.1f ms, slowest %.1f ms; spread %.2f; "
              "load %s\n",
              saves.size(), fastest * 1e3, s.Median * 1e3, slowest * 1e3, slowest / fastest, MachineLoad().c_str());
  // The disk's own spread in the same rounds: the same bytes written and
  // flushed by the plain peer, which no heap or container work touches.
  SpreadOf(plainWrites);
  std::printf("plain write+fsync of the same bytes, same rounds: fastest %.1f ms, slowest %.1f ms; spread %.2f\n",
              plainWrites.front() * 1e3, plainWrites.back() * 1e3, plainWrites.back() / plainWrites.front());
  PrintGoal("4 board files: 10 MB save, slowest of " + std::to_string(saves.size()) + " within 1.3 x the fastest",
            Figure(slowest * 1e3, 1, "ms"), "fastest " + Figure(fastest * 1e3, 1, "ms"), slowest / fastest,
            slowest <= 1.3 * fastest);
}

// One 100 KB stream of a 200 MB board changed, then saved in place; the
// counters give the bytes written and the time against a full save of the
// same change.
void BM_SaveInPlaceAfterSmallChange(benchmark::State& state) {
  TFileM service;
  const std::string board = Folder() + "/inplace.brd";
  WriteBoard(board);
  std::vector<std::uint8_t> change(100 * 1024, 0x5A);
  double inPlace = 0, full = 0;
  long long written = 0;
  int round = 0;
  for (auto _ : state) {
    change[0] = static_cast<std::uint8_t>(++round);
    {
      TPFile file(board);
      TVFile stream(&file, StreamName(round % kStreams));
      stream.Write(change.data(), static_cast<std::int32_t>(change.size()));
      long long before = WrittenBytes();
      auto start = TBenchClock::now();
      if (file.SaveInPlace() != 0) std::abort();
      double took = SecondsSince(start);
      written += WrittenBytes() - before;
      state.SetIterationTime(took);
      inPlace += took;
    }
    {
      TPFile file(board);
      TVFile stream(&file, StreamName(round % kStreams));
      stream.Write(change.data(), static_cast<std::int32_t>(change.size()));
      auto start = TBenchClock::now();
      if (file.SaveNative(board, true) != 0) std::abort();
      full += SecondsSince(start);
    }
  }
  state.counters["bytes_written"] = static_cast<double>(written) / state.iterations();
  state.counters["full_save_s"] = full / state.iterations();
  state.counters["ratio_to_full"] = inPlace / full;
  std::filesystem::remove(board);
}
BENCHMARK(BM_SaveInPlaceAfterSmallChange)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A JPEG board of state.range(0) MB with one 100 KB stream changed: saved in
// place (the changed blocks, the directory, the header and the picture in
// front) against a new file written whole and renamed over the old one. The
// counters give both times, the bytes each wrote and the ratio.
void BM_JpegBoardInPlaceAgainstRename(benchmark::State& state) {
  TFileM service;
  const int streams = static_cast<int>(state.range(0)) * 1024 * 1024 / kStreamBytes;
  const std::string board = Folder() + "/board.jpg";
  {
    TPFile file("");
    FillStreams(file, streams);
    if (file.SaveJpeg571(board, nullptr) != 0) std::abort();
  }
  std::vector<std::uint8_t> change(100 * 1024, 0x5A);
  double inPlace = 0, renamed = 0;
  long long inPlaceBytes = 0, renamedBytes = 0;
  int round = 0;
  for (auto _ : state) {
    for (bool rename : {false, true}) {
      change[0] = static_cast<std::uint8_t>(++round);
      TPFile file(board);
      TVFile stream(&file, StreamName(round % streams));
      stream.Write(change.data(), static_cast<std::int32_t>(change.size()));
      const long long before = WrittenBytes();
      auto start = TBenchClock::now();
      if ((rename ? file.SaveJpeg571(board, nullptr) : file.SaveJpeg571InPlace(nullptr)) != 0) std::abort();
      const double took = SecondsSince(start);
      (rename ? renamed : inPlace) += took;
      (rename ? renamedBytes : inPlaceBytes) += WrittenBytes() - before;
      if (!rename) state.SetIterationTime(took);
    }
  }
  state.counters["in_place_bytes"] = static_cast<double>(inPlaceBytes) / state.iterations();
  state.counters["rename_bytes"] = static_cast<double>(renamedBytes) / state.iterations();
  state.counters["rename_s"] = renamed / state.iterations();
  state.counters["ratio_to_rename"] = inPlace / renamed;
  std::filesystem::remove(board);
}
BENCHMARK(BM_JpegBoardInPlaceAgainstRename)->Arg(20)->Arg(200)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // As the program does at its start.
  KeepHeapBetweenUses();
  RunBenchmarks(argc, argv, [](const TTimesReporter&) {});
  std::printf("\n");
  int repetitions = 5;
  if (const char* r = getenv("TARMOLA_BENCH_REPETITIONS")) repetitions = std::max(5, std::atoi(r));
  std::printf("load %s\n", MachineLoad().c_str());
  // The save's spread is taken over at least 7 saves.
  for (int megabytes : {10, 200, 1024}) MeasureWriteRead(megabytes, megabytes == 10 ? std::max(7, repetitions) : repetitions);
  return 0;
}
