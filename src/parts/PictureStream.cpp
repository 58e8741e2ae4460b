/*
 * Reads the streams that hold a part's picture, telling their forms apart by length: empty, one
 * colour, raw pixels or compact. DecodeStoredPicture accepts the compact form, or an older
 * headerless one whose alpha plane decodes whole, and leaves the image transparent otherwise.
 * ReadRenderedPicture picks raw or decoded reading by length, StoredQuality reads the header's
 * quality byte, and IsTransparentPicture checks alpha without decoding colours.
 */
#include "parts/PictureStream.h"

#include <algorithm>
#include <vector>

#include "core/AlphaPlane.h"
#include "core/DecodedImage.h"
#include "core/Img.h"
#include "storage/ImgRawStream.h"
#include "storage/ImgStream.h"
#include "storage/VFile.h"

namespace {

bool IsCompactHeader(const std::vector<std::uint8_t>& bytes) {
  // A compact stream starts with two zero bytes and has 'q' or 'r' as its fourth byte.
  return bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && (bytes[3] == 'q' || bytes[3] == 'r');
}

bool AllZero(const std::vector<std::uint8_t>& values) {
  return std::all_of(values.begin(), values.end(), [](std::uint8_t v) { return v == 0; });
}

}  // namespace

std::vector<std::uint8_t> ReadWholeStream(TVFile& stream) {
  // A negative size reads as nothing, and reading starts from byte 0 whatever the stream's
  // position.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(stream.Size(), 0)));
  stream.Seek(0);
  if (!bytes.empty()) stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

TPictureForm PictureFormOf(std::int64_t size, std::int32_t width, std::int32_t height) {
  if (size <= 0) return TPictureForm::Empty;
  // Raw is tested before OneColour, so a 1 x 1 box with 4 bytes is Raw.
  if (size == std::int64_t{width} * height * 4 && width > 0 && height > 0) return TPictureForm::Raw;
  if (size <= 4) return TPictureForm::OneColour;
  return TPictureForm::Compact;
}

int DecodeStoredPicture(TImg& image, TVFile& stream) {
  // The image is cleared first, so every failing path leaves it transparent.
  image.Fill(0);
  if (!image.HasPixels()) return 100;
  const std::vector<std::uint8_t> bytes = ReadWholeStream(stream);
  if (bytes.empty()) return 100;
  if (IsCompactHeader(bytes)) {
    bool damaged = false;
    const int quality = DecodeCompressed(image, bytes.data(), bytes.size(), &damaged);
    // The damage is recorded on the stream, but the decoded quality is still answered.
    if (damaged) stream.NoteDamage();
    return quality;
  }
  // The older headerless form is read only when its alpha plane decodes
  // whole: the general reader would take anything else for raw pixels.
  const bool headerless = bytes.size() >= 2 && !(bytes[0] == 0 && bytes[1] == 0);
  if (headerless) {
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height));
    const TOldPlaneResult old = DecodeOldAlphaPlane(bytes.data(), bytes.size(), plane);
    // Accepted only when the old plane decodes undamaged and the decoder reports the expected
    // marker after it.
    if (!old.Damaged && old.FollowedByM) {
      const int quality = LoadStreamAnyForm(image, &stream);
      // A quality of 0 or less answers 100.
      return quality > 0 ? quality : 100;
    }
  }
  // Neither form: the bytes are not the picture that was written.
  stream.NoteDamage();
  image.Fill(0);
  return 100;
}

void ReadRenderedPicture(TImg& image, TVFile& compact) {
  // The raw stream is saved and restored around the read.
  TVFile* const kept = image.RawStream;
  const TRect box = image.Bounds;
  const std::int32_t size = compact.Size();
  if (size < 5 || PictureFormOf(size, box.Width(), box.Height()) == TPictureForm::Raw) {
    ReadRawArea(image, &compact, box);
  } else {
    DecodeStoredPicture(image, compact);
  }
  image.RawStream = kept;
}

int StoredQuality(TVFile& stream) {
  // The header starts zeroed.
  std::uint8_t header[3] = {};
  stream.Seek(0);
  stream.Read(header, 3);
  return header[2];
}

bool IsTransparentPicture(TVFile& stream, std::int32_t width, std::int32_t height) {
  const std::int32_t size = stream.Size();
  // Fewer than 4 bytes cannot show anything.
  if (size < 4) return true;
  const TPictureForm form = PictureFormOf(size, width, height);
  if (form == TPictureForm::OneColour || form == TPictureForm::Raw) {
    // Pixels are 0xAARRGGBB little-endian: every fourth byte is an alpha.
    std::vector<std::uint8_t> piece(65536);
    stream.Seek(0);
    for (std::int32_t done = 0; done < size;) {
      const std::int32_t n = std::min<std::int32_t>(size - done, static_cast<std::int32_t>(piece.size()));
      stream.Read(piece.data(), n);
      for (std::int32_t i = 3; i < n; i += 4)
        if (piece[static_cast<std::size_t>(i)] != 0) return false;
      done += n;
    }
    return true;
  }
  const std::vector<std::uint8_t> bytes = ReadWholeStream(stream);
  if (!IsCompactHeader(bytes)) return false;
  std::vector<std::uint8_t> plane;
  TPlaneResult result;
  if (bytes[3] == 'q') {
    plane.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The 'q' plane follows the 4-byte header and is sized width x height.
    result = DecodeAlphaPlane(bytes.data() + 4, bytes.size() - 4, plane, plane.size());
  } else {
    if (bytes.size() < 12) return true;  // too short to be decoded: shows nothing
    const std::size_t n = bytes.size();
    // An 'r' stream ends with the plane's width and height, each as two big-endian bytes; the
    // plane lies between byte 7 and those last four.
    const std::int64_t pw = bytes[n - 4] << 8 | bytes[n - 3];
    const std::int64_t ph = bytes[n - 2] << 8 | bytes[n - 1];
    if (pw <= 0 || ph <= 0 || pw * ph > kMaxDecodedPixels) return true;
    // The buffer holds only the box's rows, while the decoder is given the full pw x ph count.
    plane.resize(static_cast<std::size_t>(std::min<std::int64_t>(ph, height) * pw));
    result = DecodeAlphaPlane(bytes.data() + 7, n - 11, plane, static_cast<std::size_t>(pw * ph));
  }
  // A damaged plane decodes as a transparent picture.
  return result.Damaged || AllZero(plane);
}
