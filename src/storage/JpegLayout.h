#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TImg;

// The stored forms of JPEG boards. Version 5.71: the thumbnail JPEG (at most
// kMaxThumbnail571 bytes), a 4098-byte comment segment of filler holding the
// tag, an end mark, zeros up to 65,536, the container (header at 65,536, data
// and directory at file offsets) and the trailer. Version 5.70: the thumbnail,
// the container stream cut into comment segments whose payload stuffs every
// 0xFF with a following 0x00, and the trailer.
namespace JpegLayout {

constexpr std::uint32_t kMaxThumbnail571 = 61433;
constexpr int kFillerSize = 4096;
constexpr int kFrameSize = kFillerSize + 6;  // FF FE 10 02, filler, FF D9
constexpr int kDataStart571 = 65536 + 4096;
constexpr int kTrailerSize = 41;
constexpr int kRecognitionBytes = 44;
constexpr int kSegmentPayload = 16384;
constexpr std::uint32_t kMagic = 0x33CCA55A;
constexpr char kTag571[] = "Brisolune 021211";
constexpr std::int32_t kVersion571 = 1211;
constexpr std::int32_t kMaxVersion571 = 1214;
constexpr char kTextPrefix[] = "Image + Brisolune Data ";
constexpr char kText571[] = "Image + Brisolune Data 5.71";
constexpr char kText570[] = "Image + Brisolune Data 5.70";

// What the last 44 bytes of a file say. The final end mark may be missing
// (everything then sits two bytes later).
struct TTrailer {
  bool Valid = false;
  bool Is571 = false;
  std::uint32_t ThumbnailSize = 0;
};
TTrailer ParseTrailer(const std::uint8_t* last44);
// Whether the file's last bytes are a board's trailer: a JPEG board, whole
// or damaged, and no mere picture.
bool CarriesBoard(const std::string& path);

std::vector<std::uint8_t> MakeTrailer(const char* text, std::uint32_t thumbnailSize);
// The thumbnail of a 5.71 board, its filler segment and end mark.
std::vector<std::uint8_t> MakeFront571(const std::vector<std::uint8_t>& thumbnail);

// The next quality to try after an encoding of `size` bytes at `quality` did
// not fit; 0 or below means give up.
int NextThumbnailQuality(int quality, std::size_t size);
// The JPEG of the thumbnail: for 5.71 (limited) the best quality that fits,
// for 5.70 quality 100; a blank 16 x 16 picture without an image or when
// nothing fits.
std::vector<std::uint8_t> EncodeThumbnail(const TImg* image, bool limited);

// Removes the stuffing of one segment's payload: a 0xFF is taken and the byte
// after it skipped; a 0xFF on the last byte is taken alone.
void Unstuff(const std::uint8_t* payload, std::size_t count, std::vector<std::uint8_t>& out);

// Cuts a byte sequence into stuffed segments. A 0xFF and its 0x00 always
// share a segment: a segment that has room for only one more byte when a
// 0xFF comes is closed short, its length field saying so.
class TSegmentWriter {
 public:
  using TSink = std::function<void(const std::uint8_t*, std::size_t)>;
  explicit TSegmentWriter(TSink sink) : Sink(std::move(sink)) {}
  void Put(const std::uint8_t* bytes, std::size_t count);
  // Zeros up to the end of the segment under way, which is then written.
  void Finish();

 private:
  void Close();
  TSink Sink;
  std::vector<std::uint8_t> Payload;
};

// Bytes of the stuffed form of a sequence (no segment headers).
std::size_t StuffedSize(const std::uint8_t* bytes, std::size_t count);

}  // namespace JpegLayout
