// Image parts: frames, their caches and the page operations.

#include "parts/ImageObjData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/Progress.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "parts/OnePartBoard.h"
#include "parts/PartStreams.h"
#include "storage/FileM.h"
#include "support/FakeClock.h"
#include "support/RecordingDesktop.h"

namespace {

constexpr int kW = 4;
constexpr int kH = 2;

char Letter(std::uint32_t colour) {
  switch (colour) {
    case kRed: return 'R';
    case kGreen: return 'G';
    case kBlue: return 'B';
    case kWhite: return 'W';
    case 0: return 'T';
    default: return '?';
  }
}

std::uint32_t Colour(char letter) {
  switch (letter) {
    case 'R': case 'r': return kRed;
    case 'G': case 'g': return kGreen;
    case 'B': case 'b': return kBlue;
    case 'W': case 'w': return kWhite;
    default: return 0;
  }
}

std::uint32_t FirstPixel(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i) v |= std::uint32_t{bytes[i]} << (8 * i);
  return v;
}

class ImageFrames : public ::testing::Test, protected TOnePartBoard<TImageObjData> {
 protected:
  void SetUp() override {
    MakePart("img", kKindImage);
    part->Width = kW, part->Height = kH;
  }

  std::string Name(int n) const { return "r/img!" + std::to_string(n); }

  // Frames from a pattern: an upper-case letter raw pixels of that colour, a
  // lower-case one the 4-byte one-colour form ("t" transparent), "-" empty.
  void Frames(const std::string& pattern) {
    while (part->PageCount() < static_cast<int>(pattern.size())) part->InsertPage(part->PageCount(), "", -1);
    for (std::size_t n = 0; n < pattern.size(); ++n) {
      const char c = pattern[n];
      std::vector<std::uint8_t> bytes;
      if (c >= 'A' && c <= 'Z') bytes = RawBytes(Solid(part->Width, part->Height, Colour(c)));
      if (c >= 'a' && c <= 'z') {
        const std::uint32_t v = Colour(c);
        bytes = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
      }
      PutBytes(*file, Name(static_cast<int>(n)), bytes);
    }
    data->ReopenStreams();
  }

  // How the frame streams are stored, read by their names: "-" empty, an
  // upper-case letter raw pixels, a lower-case one a single colour, "z" compact.
  std::string Stored() const {
    std::string out;
    for (int n = 0; n < data->FrameCount(); ++n) {
      const std::vector<std::uint8_t> bytes = StreamBytes(*file, Name(n));
      if (bytes.empty()) {
        out += '-';
      } else if (bytes.size() == 4) {
        out += static_cast<char>(std::tolower(Letter(FirstPixel(bytes))));
      } else if (bytes.size() == std::size_t(part->Width) * std::size_t(part->Height) * 4) {
        out += Letter(FirstPixel(bytes));
      } else {
        out += 'z';
      }
    }
    return out;
  }

  // What each page shows.
  std::string Shows() {
    std::string out;
    for (int n = 0; n < data->FrameCount(); ++n) {
      TVFile* pixels = data->GetFramePixels(n, false);
      if (!pixels) return out + '!';
      std::uint8_t bytes[4] = {};
      pixels->Seek(0);
      pixels->Read(bytes, 4);
      out += Letter(FirstPixel({bytes, bytes + 4}));
    }
    return out;
  }

};

TEST_F(ImageFrames, FramesFollowPagesAndNames) {
  EXPECT_EQ(data->FrameCount(), 1);
  EXPECT_EQ(part->KindOption, 0);
  Frames("R-B");
  EXPECT_EQ(Stored(), "R-B");
  EXPECT_EQ(Shows(), "RRB");
  // Reading an empty frame 0 gives frame 0's own stream.
  Frames("-G");
  EXPECT_EQ(data->GetFramePixels(0, false), data->frames[0].get());
  // A frame beyond the last adds the frames up to it, all empty.
  Frames("R-B");
  TVFile* pixels = data->GetFramePixels(7, false);
  EXPECT_EQ(data->FrameCount(), 8);
  EXPECT_EQ(Stored(), "R-B-----");
  EXPECT_EQ(pixels, data->frames[2].get());
}

// Every operation on three frames: how the frames are stored afterwards and
// what each page shows.
TEST_F(ImageFrames, OperationsKeepWhatPagesShow) {
  struct Case {
    const char* name;
    const char* before;
    std::function<void(TImageObjData&, TObj&)> operation;
    const char* stored;
    const char* shows;
  };
  auto set = [](int n, std::uint32_t colour) {
    return [n, colour](TImageObjData& d, TObj&) {
      TImg image = Solid(kW, kH, colour);
      d.SetFrameImage(n, &image, nullptr);
    };
  };
  const Case cases[] = {
      {"store into an empty frame after an empty one", "R--", set(2, kGreen), "R-G", "RRG"},
      {"store a picture equal to the one shown before", "R--", set(2, kRed), "R--", "RRR"},
      {"the frame after keeps its picture", "R--", set(1, kGreen), "RGR", "RGR"},
      {"store nothing", "RGB", [](TImageObjData& d, TObj&) { d.SetFrameImage(1, nullptr, nullptr); }, "R-B", "RRB"},
      {"store into the current frame",
       "RGB",
       [](TImageObjData& d, TObj& p) {
         p.PagePos = 2.5;
         TImg image = Solid(kW, kH, kGreen);
         d.SetFrameImage(-1, &image, nullptr);
       },
       "RG-", "RGG"},
      {"insert an empty frame after frame 1", "R-B", [](TImageObjData& d, TObj&) { d.InsertFrame(1, 1); }, "R--B",
       "RRRB"},
      {"insert an empty frame after the last", "R-B", [](TImageObjData& d, TObj&) { d.InsertFrame(2, 2); }, "R-B-",
       "RRBB"},
      {"insert a transparent frame at 1", "R-B", [](TImageObjData& d, TObj&) { d.InsertFrame(-1, 1); }, "RtRB",
       "RTRB"},
      {"insert a copy of frame 2 at 0", "R-B", [](TImageObjData& d, TObj&) { d.InsertFrame(2, 0); }, "BRRB", "BRRB"},
      {"insert a copy of an empty frame", "RG-", [](TImageObjData& d, TObj&) { d.InsertFrame(2, 1); }, "RGGG",
       "RGGG"},
      {"delete the frame an empty one leans on", "R-B", [](TImageObjData& d, TObj&) { d.DeleteFrame(0); }, "RB", "RB"},
      {"delete before an empty frame", "RG-", [](TImageObjData& d, TObj&) { d.DeleteFrame(1); }, "RG", "RG"},
      {"delete the last", "RGB", [](TImageObjData& d, TObj&) { d.DeleteFrame(2); }, "RG", "RG"},
      {"move frame 0 to 2", "R-B", [](TImageObjData& d, TObj&) { d.MoveFrame(0, 2); }, "RBR", "RBR"},
      {"move frame 2 to 0", "RG-", [](TImageObjData& d, TObj&) { d.MoveFrame(2, 0); }, "GRG", "GRG"},
      {"collapse all", "RRG", [](TImageObjData& d, TObj&) { d.CollapseRepeatedFrames(-1); }, "R-G", "RRG"},
      {"collapse after an empty frame", "R-R", [](TImageObjData& d, TObj&) { d.CollapseRepeatedFrames(-1); },
       "R-R", "RRR"},
      {"collapse with frame 0 empty", "-RR", [](TImageObjData& d, TObj&) { d.CollapseRepeatedFrames(-1); }, "-R-",
       "TRR"},
      {"collapse one frame", "RGG", [](TImageObjData& d, TObj&) { d.CollapseRepeatedFrames(2); }, "RG-", "RGG"},
      {"collapse frame 0 alone does nothing", "RRR", [](TImageObjData& d, TObj&) { d.CollapseRepeatedFrames(0); },
       "RRR", "RRR"},
      {"keep the current frame only",
       "R-B",
       [](TImageObjData& d, TObj& p) {
         p.PagePos = 1;
         d.KeepCurrentFrameOnly();
       },
       "R--", "RRR"},
      {"materialize all", "-G-", [](TImageObjData& d, TObj&) { d.MaterializeFrame(-1); }, "tGG", "TGG"},
  };
  for (const Case& c : cases) {
    SetUp();
    Frames(c.before);
    c.operation(*data, *part);
    EXPECT_EQ(Stored(), c.stored) << c.name;
    EXPECT_EQ(Shows(), c.shows) << c.name;
    // Nothing is left under a parked or later name.
    EXPECT_TRUE(StreamBytes(*file, Name(data->FrameCount())).empty()) << c.name;
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(StreamBytes(*file, Name(n) + "*").empty()) << c.name;
  }
}

// The page operations of the part object reach the frames.
TEST_F(ImageFrames, PageOperationsOfThePart) {
  Frames("RGB");
  part->InsertPage(1, "", -1);
  EXPECT_EQ(Stored(), "RtGB");
  part->InsertPageCopyImage(4, "", -1);
  EXPECT_EQ(Stored(), "RtGBB");
  part->MovePage(0, 4, nullptr);
  EXPECT_EQ(Shows(), "TGBBR");
  part->DeletePage(1, nullptr);
  EXPECT_EQ(Shows(), "TBBR");
  while (part->PageCount() > 1) part->DeletePage(0, nullptr);
  EXPECT_EQ(Shows(), "R");
  // The last page is emptied: its frame becomes transparent.
  part->DeletePage(0, nullptr);
  EXPECT_EQ(part->PageCount(), 1);
  EXPECT_EQ(Stored(), "T");
}

TEST_F(ImageFrames, LargerPictureGrowsThePartAndKeepsOtherFramesCentred) {
  Frames("RG");
  TImg wide = Solid(8, 1, kBlue);
  data->SetFrameImage(1, &wide, nullptr);
  EXPECT_EQ(part->Width, 8);
  EXPECT_EQ(part->Height, 2);
  // Frame 0 in the larger box: red in the middle four columns.
  const TImg frame0 = ImgFromRawStream(data->GetFramePixels(0, false), TRect{0, 0, 8, 2}, TRect{0, 0, 8, 2});
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(frame0.Pixels[y * 8 + x], x >= 2 && x < 6 ? kRed : 0u) << x << "," << y;
  // The wide picture is padded below (a one-pixel difference has no middle).
  const TImg frame1 = ImgFromRawStream(data->GetFramePixels(1, false), TRect{0, 0, 8, 2}, TRect{0, 0, 8, 2});
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(frame1.Pixels[x], kBlue);
    EXPECT_EQ(frame1.Pixels[8 + x], 0u);
  }
  // A smaller picture is centred with transparent margins; the part keeps its size.
  TImg dot = Solid(2, 2, kWhite);
  data->SetFrameImage(0, &dot, nullptr);
  EXPECT_EQ(part->Width, 8);
  const TImg centred = ImgFromRawStream(data->GetFramePixels(0, false), TRect{0, 0, 8, 2}, TRect{0, 0, 8, 2});
  for (int x = 0; x < 8; ++x) EXPECT_EQ(centred.Pixels[x], x == 3 || x == 4 ? kWhite : 0u) << x;
}

TEST_F(ImageFrames, GrowingFiresTheSizeEventsAndSurvivesAHandlerThatDeletesThePart) {
  TRecordingExec exec;
  part->EventTable.push_back({7, part, 0});
  part->EventTable.push_back({9, part, 0});
  part->SetX(5);
  TImg wide = Solid(8, 1, kBlue);
  data->SetFrameImage(0, &wide, nullptr);
  EXPECT_EQ(exec.Runs, std::vector<std::string>{"img:7"});
  // The part grows around its origin.
  EXPECT_EQ(part->X, 5);
  EXPECT_EQ(part->Y, 0);

  exec.Action = [](TObj* p, int) { delete p; };
  TImg tall = Solid(8, 6, kBlue);
  data->SetFrameImage(0, &tall, nullptr);
  EXPECT_TRUE(root->Children.empty());
}

TEST_F(ImageFrames, FreshCacheIsNotWrittenBack) {
  part->Width = 8, part->Height = 4;
  TImg picture = Halves(8, 4, kRed, kBlue);
  const std::vector<std::uint8_t> compact = CompactBytes(picture, 80);
  PutBytes(*file, Name(0), compact);
  ASSERT_TRUE(data->IsCompressedFrame(0));

  TVFile* cache = data->GetFramePixels(0, false);
  ASSERT_NE(cache, data->frames[0].get());
  EXPECT_EQ(cache->Size(), 8 * 4 * 4 + 1);
  EXPECT_TRUE(file->Exists(Name(0) + "i"));
  data->FlushFrameCache(0);
  EXPECT_EQ(StreamBytes(*file, Name(0)), compact);
  EXPECT_TRUE(StreamBytes(*file, Name(0) + "i").empty());

  // One pixel write leaves the cache at its exact size: the next flush takes it.
  cache = data->GetFramePixels(0, false);
  TImg edited(TRect{0, 0, 8, 4});
  ReadRawArea(edited, cache, TRect{0, 0, 8, 4});
  edited.Pixels[0] = kGreen;
  WriteRawArea(edited, cache, false);
  data->FlushFrameCache(0);
  const std::vector<std::uint8_t> raw = StreamBytes(*file, Name(0));
  ASSERT_EQ(raw.size(), std::size_t{8 * 4 * 4});
  EXPECT_EQ(FirstPixel(raw), kGreen);
  EXPECT_FALSE(data->IsCompressedFrame(0));
}

// Pixels edited in a decoded cache are what the page shows: moving,
// inserting or deleting frames copies them, not the frame's older bytes.
TEST_F(ImageFrames, EditedCachesReachTheFramesBeforeTheyMove) {
  const struct {
    const char* name;
    std::function<void(TImageObjData&)> operation;
    const char* shows;
  } cases[] = {
      {"move", [](TImageObjData& d) { d.MoveFrame(0, 2); }, "GBG"},
      {"insert a copy", [](TImageObjData& d) { d.InsertFrame(0, 3); }, "GGBG"},
      {"delete", [](TImageObjData& d) { d.DeleteFrame(2); }, "GG"},
      {"collapse", [](TImageObjData& d) { d.CollapseRepeatedFrames(-1); }, "GGB"},
  };
  for (const auto& c : cases) {
    SetUp();
    Frames("R-B");
    PutBytes(*file, Name(0), CompactBytes(Solid(kW, kH, kRed), 100));
    TVFile* cache = data->GetFramePixels(0, false);
    ASSERT_NE(cache, data->frames[0].get());
    TImg green = Solid(kW, kH, kGreen);
    green.Area = green.Bounds;
    WriteRawArea(green, cache, false);
    ASSERT_EQ(Shows(), "GGB") << c.name;
    c.operation(*data);
    EXPECT_EQ(Shows(), c.shows) << c.name;
  }
}

TEST_F(ImageFrames, CompressKeepsLowerQualitiesAndRecompressesHigherOnes) {
  part->Width = 8, part->Height = 4;
  Frames("RRR");
  const TImg picture = Halves(8, 4, kRed, kBlue);
  const std::vector<std::uint8_t> q50 = CompactBytes(picture, 50);
  PutBytes(*file, Name(0), q50);
  PutBytes(*file, Name(1), CompactBytes(Halves(8, 4, kGreen, kBlue), 80));
  PutBytes(*file, Name(2), RawBytes(Halves(8, 4, kWhite, kRed)));
  data->CompressImages(60);
  EXPECT_EQ(StreamBytes(*file, Name(0)), q50);
  for (int n : {1, 2}) {
    const std::vector<std::uint8_t> bytes = StreamBytes(*file, Name(n));
    ASSERT_GT(bytes.size(), 4u) << n;
    EXPECT_TRUE(data->IsCompressedFrame(n)) << n;
    EXPECT_EQ(bytes[2], 60) << n;
  }
  EXPECT_EQ(part->Kind, kKindImageCompressed);
  EXPECT_EQ(part->KindOption & 3, 2);
  // Compressed for good: reopening keeps the kind.
  data->ReopenStreams();
  EXPECT_EQ(part->Kind, kKindImageCompressed);
}

TEST_F(ImageFrames, StoringForASaveKeepsTheOpenBoardRaw) {
  part->Width = 8, part->Height = 4;
  Frames("R-G");
  const std::vector<std::uint8_t> red = StreamBytes(*file, Name(0));
  const std::vector<std::uint8_t> q50 = CompactBytes(Halves(8, 4, kRed, kBlue), 50);
  PutBytes(*file, Name(2), q50);
  std::vector<std::string> names;
  data->StoreContent(80, names);
  // Frame 0 (raw) is stored compact; frame 2 is already at a lower quality.
  EXPECT_EQ(names, std::vector<std::string>{Name(0)});
  EXPECT_EQ(StreamBytes(*file, ":" + Name(0)), red);
  EXPECT_TRUE(data->IsCompressedFrame(0));
  EXPECT_EQ(StreamBytes(*file, Name(2)), q50);
  EXPECT_EQ(part->Kind, kKindImageCompressed);
  EXPECT_EQ(part->KindOption & 3, 1);

  // The saver puts the raw frames back and reopens: kind 1 again.
  for (const std::string& name : names) {
    TVFile(file, name).Clear();
    file->RenameStream(":" + name, name);
  }
  root->ReopenStreams();
  EXPECT_EQ(part->Kind, kKindImage);
  EXPECT_EQ(StreamBytes(*file, Name(0)), red);
  EXPECT_EQ(Shows().substr(0, 2), "RR");
}

// From frame 10 on the save reports its progress; a cancel leaves the frames
// not yet stored as they are, and the save goes on with them.
TEST_F(ImageFrames, CancelledStoreKeepsTheRemainingFrames) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  Frames("RGBWRGBWRGBW");
  SetProgressTitle("保存", true);
  clock.Advance(2000);
  UpdateProgress("", 0);
  desktop.OnNextPump([] { ProgressF().CancelBtnClick(); });
  std::vector<std::string> names;
  data->StoreContent(80, names);
  EndProgress(false);
  EXPECT_EQ(names.size(), 10u);
  EXPECT_EQ(Stored(), "zzzzzzzzzzBW");
  EXPECT_EQ(ProgressF().LabelText().rfind("画像ﾃﾞｰﾀ保存中 - img", 0), 0u) << ProgressF().LabelText();
}

// Comparing frames reads them: raw frames stay raw, compact ones keep their
// bytes, and pictures stored in different forms compare by their pixels.
TEST_F(ImageFrames, ComparingFramesChangesNothingStored) {
  Frames("RG");
  const std::vector<std::uint8_t> red = StreamBytes(*file, Name(0));
  EXPECT_FALSE(data->IsSameAsNextFrame(0));
  EXPECT_FALSE(data->IsSameAsNextFrame(1));  // the last against frame 0
  EXPECT_EQ(Stored(), "RG");
  EXPECT_EQ(StreamBytes(*file, Name(0)), red);
  EXPECT_EQ(part->Kind, kKindImage);

  struct Case {
    const char* pattern;
    int n;
    bool same;
  } cases[] = {{"RR", 0, true},  {"R-", 0, true},  {"Rr", 0, true},  {"RG", 0, false},
               {"RGR", 2, true}, {"-t", 0, true},  {"-G", 0, false}, {"tT", 0, true}};
  for (const Case& c : cases) {
    SetUp();
    Frames(c.pattern);
    EXPECT_EQ(data->IsSameAsNextFrame(c.n), c.same) << c.pattern << " " << c.n;
    EXPECT_EQ(Stored(), c.pattern) << c.pattern;
  }
  // A compact frame and a raw frame of the same picture (one colour, coded
  // without loss) look alike.
  Frames("RR");
  const std::vector<std::uint8_t> compact = CompactBytes(Solid(kW, kH, kRed), 100);
  PutBytes(*file, Name(0), compact);
  EXPECT_TRUE(data->IsSameAsNextFrame(0));
  EXPECT_EQ(StreamBytes(*file, Name(0)), compact);
  EXPECT_EQ(Stored(), "zR");
}

TEST_F(ImageFrames, TransparentFramesAndContent) {
  part->Width = 8, part->Height = 4;
  Frames("t-");
  EXPECT_TRUE(data->IsTransparentFrame(0));
  EXPECT_TRUE(data->IsTransparentFrame(1));
  EXPECT_EQ(data->GetContentRect(), (TRect{0, 0, 0, 0}));
  PutBytes(*file, Name(1), CompactBytes(Solid(8, 4, 0), 100));
  EXPECT_TRUE(data->IsTransparentFrame(1));

  TImg dot(8, 4);  // bounds (-4, -2, 4, 2)
  dot.Pixels[1 * 8 + 5] = kBlue;
  PutBytes(*file, Name(1), CompactBytes(dot, 100));
  EXPECT_FALSE(data->IsTransparentFrame(1));
  EXPECT_EQ(data->GetContentRect(), (TRect{1, -1, 2, 0}));
}

TEST_F(ImageFrames, PixelReadsClampIntoThePicture) {
  part->Width = 100, part->Height = 50;
  TImg picture(100, 50);
  picture.Pixels[49 * 100] = kGreen;
  picture.Pixels[99] = kBlue;
  data->SetFrameImage(0, &picture, nullptr);
  EXPECT_EQ(data->GetPixel(-5, 10000), kGreen);
  EXPECT_EQ(data->GetPixel(1000, -1), kBlue);
  EXPECT_EQ(data->GetPixel(50, 25), 0u);
  // A pending edit image is what the part shows.
  data->editImage = std::make_unique<TImg>(Solid(100, 50, kRed));
  EXPECT_EQ(data->GetPixel(3, 3), kRed);
  EXPECT_FALSE(data->FrameEquals(0, Solid(100, 50, kRed)));
  data->CommitEditImage();
  EXPECT_FALSE(data->editImage);
  EXPECT_TRUE(data->FrameEquals(0, Solid(100, 50, kRed)));
  EXPECT_EQ(data->GetPixel(3, 3), kRed);
}

TEST_F(ImageFrames, BoundsCropAndExtendEveryFrame) {
  part->Width = 8, part->Height = 4;
  Frames("R-");
  PutBytes(*file, Name(1), CompactBytes(Halves(8, 4, kGreen, kBlue), 90));
  data->ReopenStreams();
  // The new box reaches two columns past the right edge and loses the top row.
  data->SetBounds(TRect{-4, -1, 6, 2});
  part->Width = 10, part->Height = 3;
  EXPECT_FALSE(data->IsCompressedFrame(1));
  const TImg frame1 = ImgFromRawStream(data->GetFramePixels(1, false), TRect{0, 0, 10, 3}, TRect{0, 0, 10, 3});
  for (int x = 0; x < 10; ++x) {
    const std::uint32_t expected = x >= 8 ? 0u : (x < 4 ? kGreen : kBlue);
    // JPEG may shift the colours a little; the transparent margin is exact.
    if (expected == 0)
      EXPECT_EQ(frame1.Pixels[x], 0u) << x;
    else
      EXPECT_EQ(frame1.Pixels[x] >> 24, 0xFFu) << x;
  }
  EXPECT_EQ(Shows().substr(0, 1), "R");
}

TEST_F(ImageFrames, PartWithoutContainerHoldsNoFrames) {
  TFileM* saved = FileM;
  FileM = nullptr;
  {
    TObj loose(nullptr, "loose", kKindImage, 0);
    TImageObjData* image = loose.GetTypeData<TImageObjData>();
    EXPECT_EQ(image->FrameCount(), 0);
    EXPECT_EQ(image->GetFramePixels(0, false), nullptr);
    TImg picture = Solid(4, 4, kRed);
    image->SetFrameImage(0, &picture, nullptr);
    EXPECT_EQ(image->GetPixel(0, 0), 0u);
    TImg target(8, 8);
    image->Paint(target, target.Bounds, TPartTransform{}, 255);
    EXPECT_TRUE(IsImageTransparent(target));
  }
  FileM = saved;
}

}  // namespace
