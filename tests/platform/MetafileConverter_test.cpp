// The converter's helper process: one helper serves request after request,
// bytes it cannot convert leave it serving, a helper killed from outside is
// replaced without the picture being lost, and the sizes a metafile declares
// cannot make it ask for more memory than the file and the picture-size
// limit justify.

#include "platform/MetafileConverter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "platform/MetafileFormat.h"

#include "support/UemfMetafiles.h"
#include "support/WaitUntil.h"

namespace {

const std::vector<TMetaRect> kScene = {{0, 0, 50, 50, 0x00FFFF}, {50, 0, 100, 50, 0xFF0000}};

bool IsSvg(const std::optional<std::string>& text) { return text && text->find("<svg") != std::string::npos; }

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The address space this process may still take grows by no more than
// margin, as on a classroom laptop with little memory; the converter's
// helper, started meanwhile, and the children it converts in inherit it.
class TAddressSpaceLimit {
 public:
  explicit TAddressSpaceLimit(std::uint64_t margin) {
    getrlimit(RLIMIT_AS, &saved_);
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    rlimit limit = saved_;
    limit.rlim_cur = std::min<rlim_t>(saved_.rlim_max, pages * sysconf(_SC_PAGESIZE) + margin);
    setrlimit(RLIMIT_AS, &limit);
  }
  ~TAddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
  TAddressSpaceLimit(const TAddressSpaceLimit&) = delete;
  TAddressSpaceLimit& operator=(const TAddressSpaceLimit&) = delete;

 private:
  rlimit saved_{};
};

// The older form's header, after the placeable header if any, and its
// length in words.
std::size_t HeaderAt(const std::vector<std::uint8_t>& wmf) {
  return GetLe32(wmf.data()) == kPlaceableKey ? kPlaceableSize : 0;
}
constexpr std::size_t kFileWordsAt = 6;

std::vector<std::uint8_t> WithLargestRecord(std::vector<std::uint8_t> wmf, std::uint32_t words) {
  PutLe32(wmf.data() + HeaderAt(wmf) + kWmfLargestRecordAt, words);
  return wmf;
}

// A record of the older form: size in words, function, parameters.
std::vector<std::uint8_t> Record(TWmfRecord function, const std::vector<std::uint8_t>& params) {
  std::vector<std::uint8_t> out(kWmfRecordHead);
  PutLe32(out.data(), static_cast<std::uint32_t>((kWmfRecordHead + params.size()) / 2));
  PutLe16(out.data() + 4, static_cast<std::uint16_t>(function));
  out.insert(out.end(), params.begin(), params.end());
  return out;
}

// A bitmap header of width x height at 24 bits naming a palette of colours
// entries, and 16 bytes of pixels.
std::vector<std::uint8_t> BitmapOf(std::int32_t width, std::int32_t height, std::uint32_t colours = 0) {
  std::vector<std::uint8_t> dib(40 + 16);
  PutLe32(dib.data(), 40);
  PutLe32(dib.data() + 4, static_cast<std::uint32_t>(width));
  PutLe32(dib.data() + 8, static_cast<std::uint32_t>(height));
  PutLe16(dib.data() + 12, 1);
  PutLe16(dib.data() + 14, 24);
  PutLe32(dib.data() + 32, colours);
  return dib;
}

// The picture with record put before its end record, the header's largest
// record grown to hold it.
std::vector<std::uint8_t> WithRecord(std::vector<std::uint8_t> wmf, const std::vector<std::uint8_t>& record) {
  wmf.insert(wmf.end() - kWmfRecordHead, record.begin(), record.end());
  const std::size_t header = HeaderAt(wmf);
  PutLe32(wmf.data() + header + kFileWordsAt, static_cast<std::uint32_t>((wmf.size() - header) / 2));
  const std::uint32_t largest = GetLe32(wmf.data() + header + kWmfLargestRecordAt);
  PutLe32(wmf.data() + header + kWmfLargestRecordAt, std::max<std::uint32_t>(largest, record.size() / 2));
  return wmf;
}

// A bitmap stretched onto the page: raster operation, colour use, source and
// destination rectangles (18 bytes), then the bitmap.
std::vector<std::uint8_t> StretchedBitmap(const std::vector<std::uint8_t>& dib) {
  std::vector<std::uint8_t> params(22);
  PutLe32(params.data(), 0x00CC0020);
  PutLe16(params.data() + 6, 100), PutLe16(params.data() + 8, 100), PutLe16(params.data() + 14, 50);
  PutLe16(params.data() + 16, 50);
  params.insert(params.end(), dib.begin(), dib.end());
  return Record(TWmfRecord::StretchDib, params);
}

// A pattern brush: style and colour use, then the bitmap.
std::vector<std::uint8_t> PatternBrush(const std::vector<std::uint8_t>& dib) {
  std::vector<std::uint8_t> params = {5, 0, 0, 0};
  params.insert(params.end(), dib.begin(), dib.end());
  return Record(TWmfRecord::DibCreatePatternBrush, params);
}

// Whether the process has ended (and waits, a zombie, for its parent).
bool HasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || line.compare(close + 2, 1, "Z") == 0;
}

TEST(MetafileConverter, OneHelperServesEveryRequestAndOutlivesBadBytes) {
  TMetafileConverter converter;
  const pid_t helper = converter.HelperId();
  ASSERT_GT(helper, 0);
  const std::vector<std::uint8_t> text = {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  EXPECT_TRUE(IsSvg(converter.ToSvg(UemfEnhanced(100, 50, kScene), TMetafileKind::Enhanced)));
  EXPECT_EQ(converter.ToSvg(text, TMetafileKind::Enhanced), std::nullopt);
  EXPECT_EQ(converter.ToSvg(text, TMetafileKind::Windows), std::nullopt);
  EXPECT_EQ(converter.ToSvg(UemfEnhanced(100, 50, kScene), TMetafileKind::None), std::nullopt);
  EXPECT_TRUE(IsSvg(converter.ToSvg(UemfWindows(true, 100, 50, kScene), TMetafileKind::Windows)));
  EXPECT_TRUE(IsSvg(converter.ToSvg(UemfWindows(false, 100, 50, kScene), TMetafileKind::Windows)));
  EXPECT_EQ(converter.HelperId(), helper);
}

TEST(MetafileConverter, AHelperKilledFromOutsideIsReplaced) {
  TMetafileConverter converter;
  const pid_t helper = converter.HelperId();
  ASSERT_GT(helper, 0);
  ASSERT_EQ(kill(helper, SIGKILL), 0);
  ASSERT_TRUE(WaitUntil([&] { return HasEnded(helper); }));
  EXPECT_TRUE(IsSvg(converter.ToSvg(UemfEnhanced(100, 50, kScene), TMetafileKind::Enhanced)));
  EXPECT_GT(converter.HelperId(), 0);
  EXPECT_NE(converter.HelperId(), helper);
}

// A header that names a largest record of 3.2 GB made the library ask for
// that much at once, a bitmap that names 30000 x 30000 pixels 2.7 GB and
// one that names a palette of 2^30 entries 3.2 GB:
// where memory is short the allocation failed and the picture was lost.
// Now the largest record is the file's own and a bitmap past the
// picture-size limit is left out; the rest of the picture shows, and a
// bitmap within the limit still does.
TEST(MetafileConverter, DeclaredSizesAskNoMoreThanTheFileAndThePictureLimit) {
  constexpr std::uint32_t kClaimedWords = 1600000000;
  const std::vector<std::uint8_t> plain = UemfWindows(false, 100, 50, kScene);
  const std::vector<std::uint8_t> placeable = UemfWindows(true, 100, 50, kScene);
  const std::vector<std::uint8_t> huge = BitmapOf(30000, 30000);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int images;
  } cases[] = {
      {"largest record overstated", WithLargestRecord(plain, kClaimedWords), 0},
      {"placeable, largest record overstated", WithLargestRecord(placeable, kClaimedWords), 0},
      {"bitmap past the limit", WithRecord(plain, StretchedBitmap(huge)), 0},
      {"bitmap stored top row first", WithRecord(plain, StretchedBitmap(BitmapOf(30000, -30000))), 0},
      {"pattern brush past the limit", WithRecord(placeable, PatternBrush(huge)), 0},
      {"palette past its record", WithRecord(plain, StretchedBitmap(BitmapOf(2, 2, 0x40000000))), 0},
      {"bitmap within the limit", WithRecord(plain, StretchedBitmap(BitmapOf(2, 2))), 1},
  };
  const TAddressSpaceLimit limit(std::uint64_t{1} << 30);
  TMetafileConverter converter;
  for (const auto& c : cases) {
    const std::optional<std::string> svg = converter.ToSvg(c.bytes, TMetafileKind::Windows);
    EXPECT_TRUE(IsSvg(svg)) << c.name;
    EXPECT_EQ(Count(svg.value_or(""), "<rect"), 2) << c.name;
    EXPECT_EQ(Count(svg.value_or(""), "<image"), c.images) << c.name;
  }
}

// The enhanced form's library read the header's description, which only
// names the picture, up to a terminator wherever the header pointed: past
// the end of the bytes when it pointed at their end. The conversion died
// under the sanitizers, or read memory not the file's; now the picture shows.
TEST(MetafileConverter, ADescriptionPointingPastTheBytesLeavesThePicture) {
  constexpr std::size_t kDescriptionAt = 60;
  std::vector<std::uint8_t> emf = UemfEnhanced(100, 50, kScene);
  PutLe32(emf.data() + kDescriptionAt, 0);
  PutLe32(emf.data() + kDescriptionAt + 4, static_cast<std::uint32_t>(emf.size()));
  TMetafileConverter converter;
  const std::optional<std::string> svg = converter.ToSvg(emf, TMetafileKind::Enhanced);
  EXPECT_TRUE(IsSvg(svg));
  EXPECT_EQ(Count(svg.value_or(""), "<rect"), 2);
}

}  // namespace
