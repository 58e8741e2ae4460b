#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <climits>
#include <filesystem>

#include "core/DecodedImage.h"
#include "core/Img.h"
#include "core/Jpeg.h"
#include "platform/PosixFile.h"
#include "storage/ContainerFixture.h"
#include "storage/JpegLayout.h"

namespace {

using namespace ContainerFormat;
using namespace JpegLayout;

// A thumbnail whose left half is red and right half blue.
TImg TwoColourPicture(std::int32_t width, std::int32_t height) {
  TImg image(width, height);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x)
      image.Pixels[y * width + x] = x < width / 2 ? 0xFFFF0000u : 0xFF0000FFu;
  return image;
}

TShadow SomeStreams(std::mt19937& rng) {
  return {{"/", RandomBytes(rng, 5000)},
          {"A!0", RandomBytes(rng, 70000)},
          {"A/B!1", TBytes(9000, 0xFF)},
          {"DrawData.0", RandomBytes(rng, 1)},
          {"TmExeConfig.dat", RandomBytes(rng, 300)}};
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool LooksRedThenBlue(const TBytes& file, std::int32_t width, std::int32_t height) {
  TDecodedImage decoded;
  if (!DecodeJpeg(file.data(), file.size(), decoded) || decoded.Width != width || decoded.Height != height)
    return false;
  auto near = [](std::uint32_t pixel, std::uint32_t want) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((pixel >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 24) return false;
    return true;
  };
  return near(decoded.Pixels[(height / 2) * width + width / 4], 0xFF0000) &&
         near(decoded.Pixels[(height / 2) * width + 3 * width / 4], 0x0000FF);
}

// Writes a new JPEG board of the 571 form holding the streams; answers the
// save's result.
int MakeJpegBoard571(const std::string& path, const TShadow& streams) {
  TPFile file("");
  for (const auto& [name, bytes] : streams) WriteStream(file, name, bytes);
  return file.SaveJpeg571(path, nullptr);
}

class JpegBoardTest : public ContainerTest {
 protected:
  std::mt19937 Rng{571};
};

TEST_F(JpegBoardTest, Board571IsAJpegOfItsThumbnailAndReopens) {
  const TShadow streams = SomeStreams(Rng);
  const std::string path = Dir.File("board.jpg");
  {
    TPFile file("");
    for (const auto& [name, bytes] : streams) WriteStream(file, name, bytes);
    WriteStream(file, "*scratch", {1, 2, 3});
    TImg thumbnail = TwoColourPicture(160, 90);
    ASSERT_EQ(file.SaveJpeg571(path, &thumbnail), 0);
    EXPECT_EQ(file.SavePath, path);
    // The container stays where it was.
    EXPECT_FALSE(file.BackingIsJpeg571);
    EXPECT_EQ(file.DataVersion, 1000);
  }
  const TBytes bytes = FileBytes(path);
  EXPECT_TRUE(LooksRedThenBlue(bytes, 160, 90));
  // Layout: the picture, the filler segment holding the tag, the header at 64 KB.
  ASSERT_GT(bytes.size(), 70000u);
  const TTrailer trailer = ParseTrailer(bytes.data() + bytes.size() - 44);
  ASSERT_TRUE(trailer.Valid);
  EXPECT_TRUE(trailer.Is571);
  const std::size_t t = trailer.ThumbnailSize;
  EXPECT_EQ(TBytes(bytes.begin() + t - 2, bytes.begin() + t + 4), (TBytes{0xFF, 0xD9, 0xFF, 0xFE, 0x10, 0x02}));
  EXPECT_EQ(std::string(bytes.begin() + t + 4 + 2254, bytes.begin() + t + 4 + 2270), "Brisolune 021211");
  EXPECT_EQ(bytes[t + 4 + 7], 7 * 131 % 200);
  EXPECT_EQ(std::string(bytes.begin() + 65536 + kTagOffset, bytes.begin() + 65536 + kTagOffset + 16), "Brisolune 021211");
  EXPECT_EQ(std::string(bytes.end() - 37, bytes.end() - 10), "Image + Brisolune Data 5.71");

  TPFile file(path);
  EXPECT_EQ(OpenStatus, 0);
  EXPECT_EQ(file.FileName, path);
  EXPECT_TRUE(file.BackingIsJpeg571);
  EXPECT_EQ(file.DataVersion, 1211);
  EXPECT_EQ(ReadAllStreams(file), streams);
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(JpegBoardTest, Board571SavesInPlaceAndReopens) {
  TShadow streams = SomeStreams(Rng);
  const std::string path = Dir.File("board.jpeg");
  ASSERT_EQ(MakeJpegBoard571(path, streams), 0);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      TPFile file(path);
      ASSERT_TRUE(file.BackingIsJpeg571);
      streams["A!0"] = RandomBytes(Rng, 30000 + round * 20000);
      streams["New!" + std::to_string(round)] = RandomBytes(Rng, 5000);
      WriteStream(file, "A!0", streams["A!0"]);
      WriteStream(file, "New!" + std::to_string(round), streams["New!" + std::to_string(round)]);
      TImg thumbnail = TwoColourPicture(120, 80);
      ASSERT_EQ(file.SaveJpeg571InPlace(&thumbnail), 0);
      EXPECT_EQ(ReadAllStreams(file), streams);
      // Known by its trailer while it is still open.
      TBytes bytes = FileBytes(path);
      EXPECT_TRUE(ParseTrailer(bytes.data() + bytes.size() - 44).Valid);
      EXPECT_TRUE(LooksRedThenBlue(bytes, 120, 80));
    }
    TPFile file(path);
    EXPECT_EQ(OpenStatus, 0);
    EXPECT_EQ(ReadAllStreams(file), streams);
  }
  EXPECT_TRUE(MessageTexts().empty());
}

// An in-place save writes the file only where its bytes go: the file ends
// with the trailer, exactly, and does not grow to a 64 KB border.
TEST_F(JpegBoardTest, InPlaceSaveEndsTheFileAtItsTrailer) {
  TShadow streams = SomeStreams(Rng);
  const std::string path = Dir.File("exact.jpg");
  ASSERT_EQ(MakeJpegBoard571(path, streams), 0);
  for (std::size_t grow : {100000u, 10u, 300000u}) {
    SCOPED_TRACE(grow);
    TPFile file(path);
    WriteStream(file, "Grow!0", RandomBytes(Rng, grow));
    ASSERT_EQ(file.SaveJpeg571InPlace(nullptr), 0);
    const TBytes bytes = FileBytes(path);
    const std::uint32_t dirOffset = GetU32(bytes.data() + kJpegHeaderOffset + kDirOffsetField);
    const std::uint32_t dirSize = GetU32(bytes.data() + kJpegHeaderOffset + kDirSizeField);
    // The trailer follows the directory (padded only to keep it in one 4 KB block).
    EXPECT_LE(bytes.size() - kTrailerSize - (dirOffset + dirSize), 40u);
    EXPECT_LE((bytes.size() - kTrailerSize) % 4096, 4096u - kTrailerSize);
    EXPECT_TRUE(ParseTrailer(bytes.data() + bytes.size() - 44).Valid);
  }
}

// Where the disk refuses a write of an in-place save, the board opens whole
// afterwards: the old board, or the new one when the save says it saved.
// Each file-size limit cuts the save at another write.
TEST_F(JpegBoardTest, InPlaceSaveCutAnywhereLeavesAWholeBoard) {
  TShadow old = SomeStreams(Rng);
  const std::string path = Dir.File("cut.jpg");
  ASSERT_EQ(MakeJpegBoard571(path, old), 0);
  const TBytes original = FileBytes(path);
  TShadow changed = old;
  changed["A!0"][123] ^= 0x55;
  changed["Big!0"] = RandomBytes(Rng, 200000);
  changed["TmExeConfig.dat"].resize(100);
  const long long size = static_cast<long long>(original.size());
  for (long long limit : {size - 70000, size - 5000, size - 1, size, size + 1, size + 4096, size + 50000,
                          size + 150000, size + 199990, size + 205000, size + 210000, size + 260000}) {
    SCOPED_TRACE(limit);
    PutFileBytes(path, original);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TRecordingDesktop desktop;
      int result = 0;
      {
        TPFile file(path);
        WriteStream(file, "A!0", changed["A!0"]);
        WriteStream(file, "Big!0", changed["Big!0"]);
        WriteStream(file, "TmExeConfig.dat", changed["TmExeConfig.dat"]);
        signal(SIGXFSZ, SIG_IGN);
        rlimit cut{static_cast<rlim_t>(limit), RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &cut);
        result = file.SaveJpeg571InPlace(nullptr);
      }
      // 0 saved; 1 refused with one message; 2 refused without one or with more.
      _exit(result == 0 ? 0 : desktop.boxes().size() == 1 ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int outcome = WEXITSTATUS(status);
    ASSERT_NE(outcome, 2);
    TPFile file(path);
    ASSERT_FALSE(file.FileName.empty());
    EXPECT_EQ(ReadAllStreams(file), outcome == 0 ? changed : old);
    EXPECT_EQ(FilesIn(Dir.Path), std::vector<std::string>{"cut.jpg"});
  }
}

// A disk that is full takes writes over the blocks a file has and refuses
// new ones. Here the board's file takes the new trailer (where the file had
// no blocks, which a full disk may still take as a hole) and refuses the
// next write, the first of the new data; it takes the others.
std::string gFullDiskFile;
int gWritesToFullDiskFile = 0;

int RefuseTheFirstNewData(int handle) {
  char link[PATH_MAX];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(handle)).c_str(), link, sizeof link - 1);
  if (n <= 0 || std::string(link, static_cast<std::size_t>(n)) != gFullDiskFile) return 0;
  return ++gWritesToFullDiskFile == 2 ? ENOSPC : 0;
}

// The picture in front of a JPEG board is what file browsers and the list
// board show of it: an in-place save that the disk refuses leaves the old
// board's picture in front of the old board, not the unsaved one's.
TEST_F(JpegBoardTest, InPlaceSaveRefusedKeepsTheOldPicture) {
  const TShadow old = SomeStreams(Rng);
  const std::string path = Dir.File("picture.jpeg");
  {
    TPFile file("");
    for (const auto& [name, bytes] : old) WriteStream(file, name, bytes);
    TImg thumbnail = TwoColourPicture(160, 90);
    ASSERT_EQ(file.SaveJpeg571(path, &thumbnail), 0);
  }
  const TBytes original = FileBytes(path);
  {
    TPFile file(path);
    WriteStream(file, "Big!0", RandomBytes(Rng, 200000));
    TImg thumbnail(120, 80);
    thumbnail.Fill(0xFF00FF00u);
    gFullDiskFile = std::filesystem::canonical(path).string();
    gWritesToFullDiskFile = 0;
    SetWriteRefusal(RefuseTheFirstNewData);
    const int result = file.SaveJpeg571InPlace(&thumbnail);
    SetWriteRefusal(nullptr);
    EXPECT_NE(result, 0);
    EXPECT_EQ(MessageTexts().size(), 1u);
    EXPECT_GE(gWritesToFullDiskFile, 2);
  }
  const TBytes after = FileBytes(path);
  EXPECT_TRUE(LooksRedThenBlue(after, 160, 90));
  EXPECT_TRUE(after == original);
  TPFile file(path);
  EXPECT_EQ(ReadAllStreams(file), old);
}

TEST_F(JpegBoardTest, SavingOverItsOwnFileReplacesItAndRebinds) {
  TShadow streams = SomeStreams(Rng);
  const std::string path = Dir.File("own.jpg");
  ASSERT_EQ(MakeJpegBoard571(path, streams), 0);
  TImg thumbnail = TwoColourPicture(64, 64);
  {
    TPFile file(path);
    streams["A!0"] = RandomBytes(Rng, 100);
    WriteStream(file, "A!0", streams["A!0"]);
    ASSERT_EQ(file.SaveJpeg571(path, &thumbnail), 0);
    EXPECT_EQ(FilesIn(Dir.Path), std::vector<std::string>{"own.jpg"});
    EXPECT_TRUE(file.BackingIsJpeg571);
    EXPECT_TRUE(file.TempBlocks.empty());
    EXPECT_EQ(ReadAllStreams(file), streams);
    // Still held: another opening finds the board in use.
    TPFile other(path);
    EXPECT_EQ(OpenStatus, 4);
    // Bound to the new file: an in-place save follows.
    streams["C!0"] = {9, 9};
    WriteStream(file, "C!0", streams["C!0"]);
    ASSERT_EQ(file.SaveJpeg571InPlace(&thumbnail), 0);
  }
  TPFile again(path);
  EXPECT_EQ(OpenStatus, 0);
  EXPECT_EQ(ReadAllStreams(again), streams);
  EXPECT_TRUE(LooksRedThenBlue(FileBytes(path), 64, 64));
}

TEST_F(JpegBoardTest, NativeInPlaceSaveLeavesAJpegBoardToItsOwnWriters) {
  const std::string path = Dir.File("b.jpg");
  ASSERT_EQ(MakeJpegBoard571(path, {{"A!0", {1}}}), 0);
  TPFile file(path);
  EXPECT_EQ(file.SaveInPlace(), 4);  // a full save is needed
  TPFile native("");
  WriteStream(native, "A!0", {1});
  ASSERT_EQ(native.SaveNative(Dir.File("n.brd"), true), 0);
  EXPECT_EQ(native.SaveJpeg571InPlace(nullptr), 1);
}

TEST_F(JpegBoardTest, ThumbnailQualitySteps) {
  struct TCase {
    int quality;
    std::size_t size;
    int next;
  };
  for (const TCase& c : std::vector<TCase>{{100, 70000, 90},
                                           {100, 130000, 50},
                                           {100, 200000, 30},
                                           {100, 122868, 90},
                                           {90, 130000, 70},
                                           {90, 70000, 80},
                                           {20, 70000, 10},
                                           {18, 70000, 16},
                                           {5, 70000, 3},
                                           {4, 70000, 3},
                                           {1, 70000, 0}})
    EXPECT_EQ(NextThumbnailQuality(c.quality, c.size), c.next) << c.quality << " " << c.size;

  // A noisy picture is stored in less than the room in front of the header.
  TImg noise(700, 700);
  for (std::int64_t i = 0; i < 700 * 700; ++i) noise.Pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(Rng());
  std::vector<std::uint8_t> jpeg = EncodeThumbnail(&noise, true);
  EXPECT_LE(jpeg.size(), kMaxThumbnail571);
  TDecodedImage decoded;
  ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), decoded));
  EXPECT_EQ(decoded.Width, 700);
  // Without a picture: a blank 16 x 16 one.
  jpeg = EncodeThumbnail(nullptr, true);
  ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), decoded));
  EXPECT_EQ(decoded.Width, 16);
}

TEST_F(JpegBoardTest, RecognitionByTrailer) {
  const std::string board = Dir.File("board.jpg");
  ASSERT_EQ(MakeJpegBoard571(board, {{"A!0", {1, 2, 3}}}), 0);
  const TBytes bytes = FileBytes(board);
  struct TCase {
    const char* what;
    TBytes file;
    bool opens;
  };
  TBytes noMagic = bytes;
  noMagic[noMagic.size() - 4] ^= 1;
  TBytes zeroSize = bytes;
  PutI32(zeroSize.data() + zeroSize.size() - 10, 0);
  const std::vector<TCase> cases = {
      {"43 bytes", TBytes(bytes.end() - 43, bytes.end()), false},
      {"plain picture", EncodeThumbnail(nullptr, true), false},
      {"no magic", noMagic, false},
      {"thumbnail size 0", zeroSize, false},
      {"without its final end mark", TBytes(bytes.begin(), bytes.end() - 2), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Dir.File("case.JPG");
    PutFileBytes(path, c.file);
    TPFile file(path);
    EXPECT_EQ(OpenStatus, 0);
    EXPECT_EQ(file.FileName.empty(), !c.opens);
    EXPECT_EQ(file.Streams.size(), c.opens ? 1u : 0u);
  }
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(JpegBoardTest, Version1214OpensAnd1215IsRefused) {
  const std::string path = Dir.File("v.jpg");
  ASSERT_EQ(MakeJpegBoard571(path, {{"A!0", {1}}}), 0);
  TBytes bytes = FileBytes(path);
  std::memcpy(bytes.data() + 65536 + kTagOffset, "Brisolune 021214", 16);
  PutFileBytes(path, bytes);
  {
    TPFile file(path);
    EXPECT_EQ(OpenStatus, 0);
    EXPECT_EQ(file.DataVersion, 1214);
  }
  std::memcpy(bytes.data() + 65536 + kTagOffset, "Brisolune 021215", 16);
  PutFileBytes(path, bytes);
  TPFile file(path);
  EXPECT_EQ(OpenStatus, 3);
  EXPECT_TRUE(file.FileName.empty());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{path + "\r読み込みｴﾗｰが発生しました。\r\r新しいﾊﾞｰｼﾞｮﾝ Ver. 1215"
                                                      " で作成されたﾌｧｲﾙです。\r最新バージョンのｱﾌﾟﾘｹｰｼｮﾝをご使用下さい。"});
}

TEST_F(JpegBoardTest, Board571DirectoryIsChecked) {
  const std::string path = Dir.File("d.jpg");
  ASSERT_EQ(MakeJpegBoard571(path, {{"A!0", {1, 2, 3}}}), 0);
  TBytes bytes = FileBytes(path);
  const std::int32_t dirOffset = GetI32(bytes.data() + 65536 + kDirOffsetField);
  // The single entry's extent: count, name length, "A!0", list size, offset, length.
  PutI32(bytes.data() + dirOffset + 4 + 4 + 3 + 4 + 4, 0x7FFFFF00);
  PutFileBytes(path, bytes);
  TPFile file(path);
  EXPECT_TRUE(file.FileName.empty());
  EXPECT_TRUE(file.Streams.empty());
}

// The segments of a 5.70 board: each FF FE and a length, no stuffing pair cut.
void ExpectSoundSegments(const TBytes& bytes, std::size_t from) {
  std::size_t at = from;
  while (at + 4 <= bytes.size() && !(bytes[at] == 0xFF && bytes[at + 1] == 0xD9)) {
    ASSERT_EQ(bytes[at], 0xFF);
    ASSERT_EQ(bytes[at + 1], 0xFE);
    const std::size_t length = bytes[at + 2] << 8 | bytes[at + 3];
    ASSERT_LE(length, 16386u);
    ASSERT_LE(at + 2 + length, bytes.size());
    for (std::size_t i = at + 4; i < at + 2 + length; ++i)
      if (bytes[i] == 0xFF && length != 37) {
        ASSERT_LT(i + 1, at + 2 + length) << "a stuffing pair crosses a segment end at " << i;
        ASSERT_EQ(bytes[++i], 0);
      }
    at += 2 + length;
  }
}

TEST_F(JpegBoardTest, Board570RoundTripsWhateverFallsOnASegmentEnd) {
  // Streams of 0xFF after a varying lead put a 0xFF on every position of a
  // segment's end in one of the rounds.
  for (int lead = 0; lead < 4; ++lead) {
    SCOPED_TRACE(lead);
    TShadow streams = SomeStreams(Rng);
    streams["Lead!0"] = TBytes(lead, 1);
    streams["Ones!0"] = TBytes(40000, 0xFF);
    const std::string path = Dir.File("old.jpg");
    {
      TPFile file("");
      for (const auto& [name, bytes] : streams) WriteStream(file, name, bytes);
      TImg thumbnail = TwoColourPicture(100, 60);
      ASSERT_EQ(file.SaveJpeg570(path, &thumbnail), 0);
      EXPECT_EQ(file.DataVersion, 1000);
    }
    const TBytes bytes = FileBytes(path);
    EXPECT_TRUE(LooksRedThenBlue(bytes, 100, 60));
    const TTrailer trailer = ParseTrailer(bytes.data() + bytes.size() - 44);
    ASSERT_TRUE(trailer.Valid);
    EXPECT_FALSE(trailer.Is571);
    ExpectSoundSegments(bytes, trailer.ThumbnailSize);

    TPFile file(path);
    EXPECT_EQ(OpenStatus, 0);
    EXPECT_FALSE(file.FileName.empty());
    EXPECT_NE(file.FileName, path);  // converted: the board no longer needs the JPEG file
    EXPECT_EQ(ReadAllStreams(file), streams);
    std::filesystem::remove(path);
    EXPECT_EQ(ReadAllStreams(file), streams);
  }
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(JpegBoardTest, SegmentWriterNeverCutsAStuffingPair) {
  TBytes out;
  TSegmentWriter writer([&](const std::uint8_t* bytes, std::size_t n) { out.insert(out.end(), bytes, bytes + n); });
  TBytes data(16383, 7);
  data.push_back(0xFF);
  data.push_back(0xFF);
  writer.Put(data.data(), data.size());
  writer.Finish();
  // The first segment closes one byte short; the pair opens the next.
  ASSERT_EQ(out.size(), 4 + 16383 + 4 + 16384u);
  EXPECT_EQ(TBytes(out.begin(), out.begin() + 4), (TBytes{0xFF, 0xFE, 0x40, 0x01}));
  EXPECT_EQ(TBytes(out.begin() + 4 + 16383, out.begin() + 4 + 16383 + 8),
            (TBytes{0xFF, 0xFE, 0x40, 0x02, 0xFF, 0x00, 0xFF, 0x00}));
  TBytes plain;
  Unstuff(out.data() + 4, 16383, plain);
  Unstuff(out.data() + 4 + 16383 + 4, 16384, plain);
  plain.resize(data.size());
  EXPECT_EQ(plain, data);
}

TEST_F(JpegBoardTest, Damaged570SegmentsAreReported) {
  const std::string path = Dir.File("old.jpg");
  {
    TPFile file("");
    WriteStream(file, "A!0", RandomBytes(Rng, 50000));
    ASSERT_EQ(file.SaveJpeg570(path, nullptr), 0);
  }
  TBytes bytes = FileBytes(path);
  const std::size_t t = ParseTrailer(bytes.data() + bytes.size() - 44).ThumbnailSize;
  bytes[t + 1] = 0xE0;  // the first segment's header
  PutFileBytes(path, bytes);
  TPFile file(path);
  EXPECT_EQ(OpenStatus, 3);
  EXPECT_TRUE(file.FileName.empty());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"ﾌｧｲﾙ " + path + " 読み込みエラー\r読み込み出来ません。"});
}

}  // namespace
