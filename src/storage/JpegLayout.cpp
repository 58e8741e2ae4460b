/*
 * Lays out JPEG boards: a picture, data carried in comment segments (0xFF 0xFE), and a closing
 * comment segment whose text names the form and which holds the thumbnail's size. CarriesBoard and
 * ParseTrailer recognise a board from its last kRecognitionBytes. MakeTrailer and MakeFront571
 * build the pieces the writers put around the data, and EncodeThumbnail lowers the quality until
 * the thumbnail fits. TSegmentWriter and Unstuff are the two halves of the payload coding: writing
 * adds a 0 after each 0xFF, and reading drops the byte after each 0xFF.
 */
#include "storage/JpegLayout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "core/Img.h"
#include "core/Jpeg.h"
#include "platform/PosixFile.h"
#include "storage/ContainerFormat.h"

namespace JpegLayout {

using ContainerFormat::GetI32;
using ContainerFormat::GetU32;

bool CarriesBoard(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::uint8_t last[kRecognitionBytes] = {};
  const long long size = FileSizeOf(fd);
  const bool read = size >= kRecognitionBytes && ReadAt(fd, last, kRecognitionBytes, size - kRecognitionBytes) == kRecognitionBytes;
  close(fd);
  return read && ParseTrailer(last).Valid;
}

TTrailer ParseTrailer(const std::uint8_t* b) {
  TTrailer trailer;
  // Without the final end mark the fields lie two bytes later.
  const int shift = b[42] == 0xFF && b[43] == 0xD9 ? 0 : 2;
  const std::uint8_t* segment = b + 3 + shift;
  if (GetU32(b + 38 + shift) != kMagic) return trailer;
  // The segment must declare length 37 (0x25), the value MakeTrailer writes.
  if (segment[0] != 0xFF || segment[1] != 0xFE || segment[2] != 0 || segment[3] != 37) return trailer;
  if (std::memcmp(segment + 4, kTextPrefix, sizeof kTextPrefix - 1) != 0) return trailer;
  const std::int32_t size = GetI32(b + 34 + shift);
  if (size <= 0) return trailer;
  trailer.Valid = true;
  trailer.Is571 = std::memcmp(segment + 4, kText571, sizeof kText571 - 1) == 0;
  trailer.ThumbnailSize = static_cast<std::uint32_t>(size);
  return trailer;
}

std::vector<std::uint8_t> MakeTrailer(const char* text, std::uint32_t thumbnailSize) {
  std::vector<std::uint8_t> out = {0xFF, 0xFE, 0x00, 0x25};
  out.insert(out.end(), text, text + std::strlen(text));
  ContainerFormat::AppendI32(out, static_cast<std::int32_t>(thumbnailSize));
  ContainerFormat::AppendI32(out, static_cast<std::int32_t>(kMagic));
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

std::vector<std::uint8_t> MakeFront571(const std::vector<std::uint8_t>& thumbnail) {
  std::vector<std::uint8_t> out = thumbnail;
  const std::uint8_t head[] = {0xFF, 0xFE, 0x10, 0x02};
  out.insert(out.end(), head, head + 4);
  std::size_t filler = out.size();
  // Each filler byte is at most 199, so the filler never holds 0xFF and needs no stuffing.
  for (int i = 0; i < kFillerSize; ++i) out.push_back(static_cast<std::uint8_t>(i * 131 % 200));
  std::memcpy(out.data() + filler + ContainerFormat::kTagOffset, kTag571, 16);
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

int NextThumbnailQuality(int quality, std::size_t size) {
  const std::size_t limit = kMaxThumbnail571 + 1;
  // Example: from quality 100, a size above three times the limit jumps to 30, above twice the
  // limit to 50, otherwise to 90.
  if (quality == 100) return size / 3 > limit ? 30 : size / 2 > limit ? 50 : 90;
  if (quality >= 20) return quality - (size / 2 > limit ? 20 : 10);
  // Below 20 the steps shrink to 2, and below 5 to 1.
  if (quality >= 5) return quality - 2;
  return quality - 1;
}

std::vector<std::uint8_t> EncodeThumbnail(const TImg* image, bool limited) {
  std::vector<std::uint8_t> out;
  if (image && image->HasPixels()) {
    // The loop ends at quality 0 or when coding fails; either way the blank 16 x 16 picture is
    // used instead.
    for (int quality = 100; quality > 0;) {
      out.clear();
      if (!EncodeJpeg(image->Pixels, image->Width, image->Height, image->Width, quality, out)) break;
      if (!limited || out.size() <= kMaxThumbnail571) return out;
      quality = NextThumbnailQuality(quality, out.size());
    }
  }
  TImg blank(16, 16);
  out.clear();
  if (blank.HasPixels()) EncodeJpeg(blank.Pixels, 16, 16, 16, 100, out);
  return out;
}

void Unstuff(const std::uint8_t* payload, std::size_t count, std::vector<std::uint8_t>& out) {
  for (std::size_t i = 0; i < count;) {
    const std::uint8_t b = payload[i];
    out.push_back(b);
    // The byte after each 0xFF is skipped, whatever its value.
    i += b == 0xFF ? 2 : 1;
  }
}

std::size_t StuffedSize(const std::uint8_t* bytes, std::size_t count) {
  std::size_t size = count;
  // Each 0xFF counts twice: itself and its stuffed 0.
  for (std::size_t i = 0; i < count; ++i) size += bytes[i] == 0xFF;
  return size;
}

void TSegmentWriter::Put(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t b = bytes[i];
    // A 0xFF and its 0 never straddle two segments.
    if (Payload.size() + (b == 0xFF ? 2 : 1) > kSegmentPayload) Close();
    Payload.push_back(b);
    if (b == 0xFF) Payload.push_back(0);
  }
}

void TSegmentWriter::Finish() {
  if (Payload.empty()) return;
  // The last segment is padded with zeros, so every segment written has the same length.
  Payload.resize(kSegmentPayload, 0);
  Close();
}

void TSegmentWriter::Close() {
  // The segment length counts its own 2 length bytes.
  const std::size_t length = Payload.size() + 2;
  const std::uint8_t head[] = {0xFF, 0xFE, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  Sink(head, 4);
  Sink(Payload.data(), Payload.size());
  Payload.clear();
}

}  // namespace JpegLayout
