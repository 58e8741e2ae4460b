// Whole-board properties: a board changed and saved every way reads back
// equal to a model kept beside it, and a save killed at any moment leaves
// either the old or the new board.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "storage/ContainerFixture.h"

namespace {

// Returns the part name before the first '!' or '/'; for example "P3/C15!0" gives "P3".
std::string PartOf(const std::string& name) { return name.substr(0, name.find_first_of("!/")); }

// Matches only path followed by '!' or '/', so "P1" does not pick up "P10!0".
std::vector<std::string> Under(const TShadow& shadow, const std::string& path) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : shadow)
    if (name.rfind(path + "!", 0) == 0 || name.rfind(path + "/", 0) == 0) names.push_back(name);
  return names;
}

// One random change, made to the container and to the model alike.
void RandomChange(TPFile& file, TShadow& shadow, std::mt19937& rng, std::size_t maxWrite) {
  // Takes a random existing name; this needs a non-empty shadow, which is why an empty one is
  // forced to kind 9.
  auto pick = [&]() {
    auto it = shadow.begin();
    std::advance(it, rng() % shadow.size());
    return it->first;
  };
  // Kinds 0 to 4 write, 5 shortens, 6 renames a stream, 7 renames a part, 8 deletes a part, and 9
  // adds a stream.
  int kind = static_cast<int>(rng() % 10);
  if (shadow.empty()) kind = 9;
  if (kind < 5) {  // write somewhere, maybe past the end
    std::string name = pick();
    TBytes& model = shadow[name];
    // The write may start up to 4999 bytes past the end. The model fills that gap with zeros, so
    // the stream must read zeros there too.
    std::size_t at = rng() % (model.size() + 5000), count = rng() % maxWrite;
    TBytes bytes = RandomBytes(rng, count);
    TVFile stream(&file, name);
    stream.Seek(static_cast<std::int32_t>(at));
    stream.Write(bytes.data(), static_cast<std::int32_t>(count));
    // A zero-byte write does not grow the model, even when it starts past the end.
    if (count > 0 && model.size() < at + count) model.resize(at + count, 0);
    std::copy(bytes.begin(), bytes.end(), model.begin() + static_cast<std::ptrdiff_t>(at));
  } else if (kind == 5) {  // shorten
    std::string name = pick();
    TBytes& model = shadow[name];
    // The new size is always below the current size, so an empty stream stays empty.
    std::size_t size = model.empty() ? 0 : rng() % model.size();
    TVFile(&file, name).SetSize(static_cast<std::int32_t>(size));
    if (size < model.size()) model.resize(size);
  } else if (kind == 6) {  // rename one stream, maybe over another
    std::string from = pick(), to = rng() % 2 ? pick() : "R" + std::to_string(rng() % 1000) + "!0";
    file.RenameStream(from, to);
    // When from equals to, the model stays as it is; the erase would otherwise drop the stream.
    if (from != to) {
      shadow[to] = std::move(shadow[from]);
      shadow.erase(from);
    }
  } else if (kind == 7) {  // rename a part with its children
    std::string from = PartOf(pick()), to = "M" + std::to_string(rng() % 1000);
    file.RenameObjectStreams(from, to);
    // Moves are gathered first, so inserting the new names cannot disturb the loop over the old
    // ones.
    std::vector<std::pair<std::string, TBytes>> moving;
    for (const std::string& name : Under(shadow, from)) {
      moving.emplace_back(to + name.substr(from.size()), std::move(shadow[name]));
      shadow.erase(name);
    }
    for (auto& [name, bytes] : moving) shadow[name] = std::move(bytes);
  } else if (kind == 8) {  // delete a part with its children
    std::string path = PartOf(pick());
    file.DeleteObjectStreams(path, true);
    for (const std::string& name : Under(shadow, path)) shadow.erase(name);
  } else {  // a new stream
    std::string name = "N" + std::to_string(rng() % 1000) + "!0";
    TBytes bytes = RandomBytes(rng, rng() % maxWrite);
    WriteStream(file, name, bytes);
    shadow[name] = bytes;
  }
}

// The names must match in order, then each stream's bytes. An ASSERT failure here returns only
// from this function.
void ExpectBoard(TPFile& file, const TShadow& shadow, const char* step) {
  SCOPED_TRACE(step);
  std::vector<std::string> names, expected;
  for (const auto& [name, list] : file.Streams) names.push_back(name);
  for (const auto& [name, bytes] : shadow) expected.push_back(name);
  ASSERT_EQ(names, expected);
  for (const auto& [name, bytes] : shadow) ASSERT_EQ(ReadStream(file, name), bytes) << name;
}

TEST_F(ContainerTest, TwoHundredStreamsMatchTheModelThroughEverySave) {
  // The fixed seed makes every run build and change the same board.
  std::mt19937 rng(20240601);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  TShadow shadow;
  for (int n = 0; n < 200; ++n) {
    // Every fourth stream is a child. For example, n = 7 gives "P1/C7!0" and n = 5 gives "P1!1".
    std::string name = n % 4 == 3 ? "P" + std::to_string(n / 4) + "/C" + std::to_string(n) + "!0"
                                   : "P" + std::to_string(n / 4) + "!" + std::to_string(n % 4);
    // Sizes from 0 to 3 MB, most of them small.
    std::size_t size = n < 3 ? 3000000 - n * 500000 : static_cast<std::size_t>(3000000 * std::pow(unit(rng), 8));
    shadow[name] = RandomBytes(rng, size);
  }
  std::string path = Dir.File("model.brd");
  auto file = std::make_unique<TPFile>("");
  for (const auto& [name, bytes] : shadow) WriteStream(*file, name, bytes);
  ExpectBoard(*file, shadow, "built");
  ASSERT_EQ(file->SaveNative(path, true), 0);
  ExpectBoard(*file, shadow, "saved natively");

  auto reopen = [&](const char* step) {
    // The old container is closed before the same path is opened again.
    file.reset();
    file = std::make_unique<TPFile>(path);
    ASSERT_EQ(OpenStatus, 0);
    ExpectBoard(*file, shadow, step);
  };
  auto change = [&](int count) {
    for (int i = 0; i < count; ++i) RandomChange(*file, shadow, rng, 200000);
    ExpectBoard(*file, shadow, "changed");
  };
  reopen("reopened after the native save");
  change(80);
  int inPlace = file->SaveInPlace();
  // The first save in place may return 4 as well as 0; the later saves in place must return 0.
  ASSERT_TRUE(inPlace == 0 || inPlace == 4);
  ExpectBoard(*file, shadow, "saved in place");
  reopen("reopened after the save in place");
  change(80);
  ASSERT_EQ(file->SaveNative(path, true), 0);
  ExpectBoard(*file, shadow, "saved natively again");
  reopen("reopened after the second native save");
  change(80);
  ASSERT_EQ(file->SaveInPlace(), 0);
  change(40);
  ASSERT_EQ(file->SaveInPlace(), 0);
  reopen("reopened after two saves in place");
  EXPECT_TRUE(MessageTexts().empty());
}

// ---------------------------------------------------------------- crash safety

TShadow CrashBoard() {
  // The fixed seed makes every call return the same 40 streams, so the test can rebuild the old
  // board at will.
  std::mt19937 rng(99);
  TShadow shadow;
  for (int i = 0; i < 40; ++i) shadow["P" + std::to_string(i) + "!0"] = RandomBytes(rng, rng() % 100000);
  return shadow;
}

void ChangeForCrash(TPFile& file) {
  // Seed 5 gives every child the same 30 changes, so every save that finishes produces the same
  // new board.
  std::mt19937 rng(5);
  TShadow shadow = CrashBoard();
  for (int i = 0; i < 30; ++i) RandomChange(file, shadow, rng, 100000);
}

enum class TSaveKind { Native, InPlace };

// Runs the save in a child; with a delay (microseconds) the child is killed
// that long after it starts saving. Answers the save's duration.
long RunSave(const std::string& path, TSaveKind kind, long killAfter) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    TPFile file(path);
    ChangeForCrash(file);
    auto start = std::chrono::steady_clock::now();
    (void)!write(ready[1], "s", 1);
    int result = kind == TSaveKind::Native ? file.SaveNative(path, true) : file.SaveInPlace();
    long took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    (void)!write(ready[1], &took, sizeof took);
    _exit(result == 0 ? 0 : 1);
  }
  char c;
  long took = 0;
  EXPECT_EQ(read(ready[0], &c, 1), 1);
  // A delay of 0 kills the child as soon as the save has begun.
  if (killAfter >= 0) {
    if (killAfter > 0) std::this_thread::sleep_for(std::chrono::microseconds(killAfter));
    kill(child, SIGKILL);
  } else {
    EXPECT_EQ(read(ready[0], &took, sizeof took), static_cast<ssize_t>(sizeof took));
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (killAfter < 0) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  close(ready[0]);
  close(ready[1]);
  return took;
}

class CrashTest : public ContainerTest, public ::testing::WithParamInterface<TSaveKind> {};

TEST_P(CrashTest, KilledSaveLeavesTheOldOrTheNewBoard) {
  const TSaveKind kind = GetParam();
  std::string path = Dir.File("crash.brd");
  MakeBoard(path, CrashBoard());
  const TBytes pristine = FileBytes(path);
  TShadow oldBoard = CrashBoard(), newBoard;
  // The first, unkilled save measures the duration and produces the new board to compare against.
  const long took = RunSave(path, kind, -1);
  {
    TPFile file(path);
    ASSERT_EQ(OpenStatus, 0);
    newBoard = ReadAllStreams(file);
  }
  ASSERT_NE(oldBoard, newBoard);

  std::mt19937 rng(1234);
  int olds = 0, news = 0;
  const int kKills = 20;
  for (int k = 0; k < kKills; ++k) {
    // Each kill starts from the untouched board.
    PutFileBytes(path, pristine);
    // Spread over the save, a little past its end, with jitter.
    long delay = took * k / (kKills - 4) + static_cast<long>(rng() % 200);
    RunSave(path, kind, delay);
    TPFile file(path);
    ASSERT_EQ(OpenStatus, 0) << "kill after " << delay << " us";
    TShadow found = ReadAllStreams(file);
    if (found == oldBoard) {
      ++olds;
    } else {
      ASSERT_EQ(found, newBoard) << "kill after " << delay << " us of " << took;
      ++news;
    }
  }
  EXPECT_EQ(olds + news, kKills);
  // At least one kill must leave the old board; the k = 0 kill lands at the very start of the
  // save.
  EXPECT_GT(olds, 0);
  RecordProperty("old", olds);
  RecordProperty("new", news);
}

INSTANTIATE_TEST_SUITE_P(Saves, CrashTest, ::testing::Values(TSaveKind::Native, TSaveKind::InPlace),
                         [](const auto& info) { return info.param == TSaveKind::Native ? "Native" : "InPlace"; });

}  // namespace
