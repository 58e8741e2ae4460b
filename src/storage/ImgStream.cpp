/*
 * Encodes and decodes the compact stream of part pictures, and reads every older form.
 * EncodeCompressed counts the colours of the visible pixels. Two or more give the "q" form: an
 * alpha plane, coded row by row as the same rows pass to the JPEG coder, then the JPEG. Fewer give
 * the "r" form: one stored colour, the plane and a size trailer. DecodeCompressed and
 * LoadCompressed accept only the two compact forms; LoadCompressed hands anything else to
 * LoadStreamAnyForm and rewrites the stream compactly at quality 100. Each decoder's pixels reach
 * the image through Assemble, which joins a plane with its colours.
 */
#include "storage/ImgStream.h"

#include <algorithm>
#include <cstring>

#include "core/AlphaPlane.h"
#include "core/Img.h"
#include "core/Jpeg.h"
#include "storage/ImgRawStream.h"
#include "storage/VFile.h"

namespace {

// The APP0 marker, its 16-byte length and the JFIF name, which HasJfifAt expects two bytes after a
// JPEG's start marker.
constexpr uint8_t kJfif[8] = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};
// The "r" trailer holds each side in 16 bits; JPEG allows a little less.
constexpr int32_t kMaxSide = 65500;

// DecodeQ and DecodeR touch the image only when they answer Decoded; Damaged leaves the caller to
// clear the image or read it another way.
enum class TDecode { Decoded, Damaged };

// The colours that go with a plane: one colour, a decoded JPEG, or black
// when the JPEG of an older stream could not be decoded.
struct TColours {
  // Colour in the low 24 bits (0x00RRGGBB); its top byte is replaced by the plane's alpha.
  uint32_t Single = 0;
  // Not owned: it points at a caller's local, which must outlive the call to Assemble.
  const TDecodedImage* Picture = nullptr;
};

// Fills the rows and columns that the plane's picture (pw x ph) and the image
// have in common; the other pixels keep their values.
void Assemble(TImg& image, const std::vector<uint8_t>& plane, int64_t pw, int64_t ph, const TColours& colours) {
  // Example: a 100 x 80 image with a 120 x 60 plane gives w = 100 and h = 60; rows 60 to 79 keep
  // their old pixels.
  const int64_t w = std::min<int64_t>(image.Width, pw);
  const int64_t h = std::min<int64_t>(image.Height, ph);
  const TDecodedImage* picture = colours.Picture;
  for (int64_t y = 0; y < h; ++y) {
    uint32_t* row = image.Pixels + y * image.Width;
    const uint8_t* alpha = plane.data() + y * pw;
    // Picture rows beyond its height, and columns beyond its width (next loop), take the Single
    // colour instead.
    const uint32_t* source = picture && y < picture->Height ? picture->Pixels.data() + y * picture->Width : nullptr;
    const int64_t fromPicture = source ? std::min<int64_t>(w, picture->Width) : 0;
    // Only the JPEG's colour bytes are kept; alpha always comes from the plane.
    for (int64_t x = 0; x < fromPicture; ++x) row[x] = (source[x] & 0x00FFFFFFu) | uint32_t{alpha[x]} << 24;
    for (int64_t x = fromPicture; x < w; ++x) row[x] = colours.Single | uint32_t{alpha[x]} << 24;
  }
}

bool HasJfifAt(const uint8_t* data, size_t length, size_t at) {
  // The at <= length test keeps length - at from wrapping; more than 16 bytes must remain so the
  // marker and the compared bytes lie inside the buffer.
  return at <= length && length - at > 16 && std::memcmp(data + at + 2, kJfif, sizeof kJfif) == 0;
}

bool IsSanePlane(int64_t width, int64_t height) {
  // Sides come from 16-bit fields or from the image, so the int64 product cannot overflow.
  return width > 0 && height > 0 && width * height <= kMaxDecodedPixels;
}

// The part of a pw x ph plane that reaches the image's rows: a stream that
// claims a large picture costs no more memory than the image it fills.
size_t KeptPlaneSize(const TImg& image, int64_t pw, int64_t ph) {
  // Example: a 2000 x 3000 plane for a 500-row image keeps 500 x 2000 bytes; Assemble never reads
  // rows past min(ph, image.Height).
  return static_cast<size_t>(std::min<int64_t>(ph, image.Height) * pw);
}

TDecode DecodeQ(TImg& image, const uint8_t* data, size_t length) {
  // "q" stores no plane size, so the plane is taken to match the image exactly.
  std::vector<uint8_t> plane(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height));
  const TPlaneResult result = DecodeAlphaPlane(data + 4, length - 4, plane, plane.size());
  // result.End counts from data + 4, so the JPEG must begin right where the plane ends.
  const size_t jpegAt = 4 + result.End;
  if (result.Damaged || !HasJfifAt(data, length, jpegAt)) return TDecode::Damaged;
  TDecodedImage picture;
  // A JPEG that decodes only in part counts as damage here, while LoadStreamAnyForm keeps such a
  // picture and notes the damage.
  if (!DecodeJpeg(data + jpegAt, length - jpegAt, picture) || picture.Incomplete) return TDecode::Damaged;
  Assemble(image, plane, image.Width, image.Height, TColours{0, &picture});
  image.Quality = data[2];
  return TDecode::Decoded;
}

// Bytes 4 to 6 are red, green and blue, packed in the layout Assemble masks with 0x00FFFFFF.
uint32_t StoredColour(const uint8_t* data) { return uint32_t{data[4]} << 16 | uint32_t{data[5]} << 8 | data[6]; }

TDecode DecodeR(TImg& image, const uint8_t* data, size_t length) {
  // 12 bytes leave room for the 7-byte head, at least one plane byte and the 4-byte size.
  if (length < 12) return TDecode::Damaged;
  const int64_t pw = data[length - 4] << 8 | data[length - 3];
  const int64_t ph = data[length - 2] << 8 | data[length - 1];
  if (!IsSanePlane(pw, ph)) return TDecode::Damaged;
  std::vector<uint8_t> plane(KeptPlaneSize(image, pw, ph));
  // The plane lies between the 7-byte head and the 4-byte size, hence length - 11; the decoder
  // still walks all pw x ph values, while only the kept rows are stored.
  if (DecodeAlphaPlane(data + 7, length - 11, plane, static_cast<size_t>(pw * ph)).Damaged) return TDecode::Damaged;
  Assemble(image, plane, pw, ph, TColours{StoredColour(data), nullptr});
  image.Quality = 100;
  return TDecode::Decoded;
}

bool HasHeader(const uint8_t* data, size_t length) { return length >= 2 && data[0] == 0 && data[1] == 0; }

bool IsCompactKind(const uint8_t* data, size_t length) {
  return HasHeader(data, length) && length >= 4 && (data[3] == 'q' || data[3] == 'r');
}

// Transparent black everywhere; the answered quality is 100.
int Cleared(TImg& image) {
  image.Fill(0);
  image.Quality = 100;
  return 100;
}

std::vector<uint8_t> ReadWholeStream(TVFile* file) {
  // A negative Size is read as an empty stream.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max(file->Size(), 0)));
  file->Seek(0);
  if (!bytes.empty()) file->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// The raw reading that damaged streams fall back to.
int ReadAsRaw(TImg& image, TVFile* file) {
  // Reads the image's own Area; the rows that lie outside it keep their pixels.
  ReadRawArea(image, file, image.Area);
  image.Quality = 100;
  return 100;
}

// First 0xD8 after `from` that starts a JFIF header; the JPEG begins one
// byte before it, never before `from`. Answers 0 when there is none.
size_t FindJpeg(const uint8_t* data, size_t length, size_t from) {
  // Starting at from + 1 keeps the answered at - 1 at or after from; since callers pass 4, an
  // answer of 0 can only mean "none".
  for (size_t at = from + 1; at + 9 < length; ++at)
    if (data[at] == 0xD8 && data[at + 1] == 0xFF && HasJfifAt(data, length, at - 1)) return at - 1;
  return 0;
}

}  // namespace

int EncodeCompressed(const TImg& image, int quality, std::vector<uint8_t>& out) {
  out.clear();
  // Each side must fit the 16-bit fields of the "r" trailer.
  if (!image.HasPixels() || image.Width > kMaxSide || image.Height > kMaxSide) return -1;
  const size_t count = static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height);
  const uint32_t* pixels = image.Pixels;
  uint32_t current = 0;
  int colours = 0;
  // Transparent pixels are skipped. The count compares each visible colour with the last one seen
  // and stops at 2, so it only tells one colour from more.
  for (size_t i = 0; i < count && colours < 2; ++i) {
    if ((pixels[i] >> 24) == 0) continue;
    const uint32_t colour = pixels[i] & 0x00FFFFFFu;
    if (colours == 0 || colour != current) {
      ++colours;
      current = colour;
    }
  }
  quality = std::clamp(quality, 0, 100);
  // Two or more colours take the JPEG form; none or one takes "r", with colour 0 when every pixel
  // is transparent.
  if (colours == 2) {
    out.insert(out.end(), {0, 0, static_cast<uint8_t>(quality), 'q'});
    // Each row's alphas are coded as the row goes to the JPEG coder: a large
    // picture is read from memory once instead of twice.
    TAlphaPlaneEncoder plane(out);
    const int32_t width = image.Width;
    // Kept for the thread's next picture: its memory is already mapped.
    thread_local std::vector<uint8_t> jpeg;
    // The stride equals the width; the row callback feeds each row to the plane coder before the
    // JPEG coder moves on.
    if (!EncodeJpeg(pixels, width, image.Height, width, quality, jpeg,
                    [&](const uint32_t* row) { plane.Add(row, static_cast<size_t>(width)); })) {
      out.clear();
      return -1;
    }
    plane.Finish();
    out.insert(out.end(), jpeg.begin(), jpeg.end());
    // Keeps the rule that no stream is exactly W x H bytes; the pad byte follows the JPEG.
    if (out.size() == count) out.push_back(0);
    return quality;
  }
  out.insert(out.end(), {0, 0, 100, 'r', static_cast<uint8_t>(current >> 16), static_cast<uint8_t>(current >> 8),
                         static_cast<uint8_t>(current)});
  EncodeAlphaPlane(pixels, count, out);
  // The 4 size bytes still follow, so the final length is tested here; the pad lies inside the
  // plane's span, before the size.
  if (out.size() + 4 == count) out.push_back(0);
  out.insert(out.end(), {static_cast<uint8_t>(image.Width >> 8), static_cast<uint8_t>(image.Width),
                         static_cast<uint8_t>(image.Height >> 8), static_cast<uint8_t>(image.Height)});
  return 100;
}

void SaveCompressed(TImg& image, TVFile* file, int quality) {
  // Kept for the thread's next picture: its memory is already mapped.
  thread_local std::vector<uint8_t> block;
  const int stored = EncodeCompressed(image, quality, block);
  // On failure the stream is left as it was.
  if (stored < 0) return;
  file->Clear();
  file->Seek(0);
  file->Write(block.data(), static_cast<int32_t>(block.size()));
  image.Quality = stored;
}

int DecodeCompressed(TImg& image, const uint8_t* bytes, size_t length, bool* damaged) {
  if (damaged) *damaged = false;
  // An empty block answers 0, is not counted as damage and leaves the image untouched.
  if (length == 0) return 0;
  if (!image.HasPixels()) return image.Quality;
  // Raw and older streams count as damage here: the image is cleared, never read another way.
  const TDecode result = !IsCompactKind(bytes, length) ? TDecode::Damaged
                         : bytes[3] == 'q'             ? DecodeQ(image, bytes, length)
                                                       : DecodeR(image, bytes, length);
  if (result == TDecode::Decoded) return image.Quality;
  if (damaged) *damaged = true;
  return Cleared(image);
}

int LoadCompressed(TImg& image, TVFile* file) {
  const int32_t size = file->Size();
  // An empty stream answers 0 and is not rewritten.
  if (size <= 0) return 0;
  if (!image.HasPixels()) return image.Quality;
  const std::vector<uint8_t> bytes = ReadWholeStream(file);
  const uint8_t* data = bytes.data();
  if (IsCompactKind(data, bytes.size())) {
    const TDecode result = data[3] == 'q' ? DecodeQ(image, data, bytes.size()) : DecodeR(image, data, bytes.size());
    if (result == TDecode::Decoded) return image.Quality;
    // What the general reader makes of it is kept, but it is not the picture
    // that was written.
    file->NoteDamage();
  } else if (HasHeader(data, bytes.size()) && bytes.size() <= 4) {
    // A header of at most 4 bytes is an empty picture: the image is cleared and the stream is kept
    // as it is.
    return Cleared(image);
  }
  // The answered quality is the one read, while the stream is rewritten at 100.
  const int quality = LoadStreamAnyForm(image, file);
  file->Clear();
  SaveCompressed(image, file, 100);
  return quality;
}

int LoadStreamAnyForm(TImg& image, TVFile* file) {
  if (file->Size() <= 0) return 0;
  if (!image.HasPixels()) return image.Quality;
  const std::vector<uint8_t> bytes = ReadWholeStream(file);
  const uint8_t* data = bytes.data();
  const size_t length = bytes.size();

  // The older form, and a "q" stream whose JPEG is not found or not decoded, keep the image's own
  // size for the plane.
  int64_t pw = image.Width, ph = image.Height;
  size_t planeAt = 0, planeEnd = length;
  TDecodedImage picture;
  TColours colours;
  bool older = false;
  if (HasHeader(data, length) && length >= 4 && data[3] == 'q') {
    image.Quality = data[2];
    planeAt = 4;
    // The plane runs from byte 4 to the first JFIF JPEG found; without one it runs to the end and
    // the colours stay black.
    if (const size_t jpegAt = FindJpeg(data, length, 4); jpegAt != 0) {
      planeEnd = jpegAt;
      if (DecodeJpeg(data + jpegAt, length - jpegAt, picture)) {
        if (picture.Incomplete) file->NoteDamage();
        // The plane's size is the JPEG's, not the image's.
        pw = picture.Width;
        ph = picture.Height;
        colours.Picture = &picture;
      }
    }
  } else if (HasHeader(data, length) && length >= 4 && data[3] == 'r') {
    image.Quality = 100;
    // Too short for the "r" layout, so the stream counts as damaged.
    if (length < 12) {
      file->NoteDamage();
      return Cleared(image);
    }
    colours.Single = StoredColour(data);
    planeAt = 7;
    planeEnd = length - 4;
    pw = data[length - 4] << 8 | data[length - 3];
    ph = data[length - 2] << 8 | data[length - 1];
  } else if (HasHeader(data, length) && length <= 4) {
    return Cleared(image);
  } else {
    older = true;
  }
  // A bad size is noted as damage only for the compact forms.
  if (!IsSanePlane(pw, ph)) {
    if (!older) file->NoteDamage();
    return Cleared(image);
  }

  // The older plane always has the image's size and is kept whole; compact planes keep only the
  // rows the image reaches.
  std::vector<uint8_t> plane(older ? static_cast<size_t>(pw * ph) : KeptPlaneSize(image, pw, ph));
  if (older) {
    const TOldPlaneResult result = DecodeOldAlphaPlane(data, length, plane);
    // Unless the plane is undamaged and FollowedByM, the stream is read as raw pixels of the
    // image's Area.
    if (result.Damaged || !result.FollowedByM) return ReadAsRaw(image, file);
    // The JPEG follows the older plane directly; if it cannot be decoded, the colours stay black.
    if (DecodeJpeg(data + result.End, length - result.End, picture)) {
      if (picture.Incomplete) file->NoteDamage();
      colours.Picture = &picture;
    }
    image.Quality = 100;
  } else if (DecodeAlphaPlane(data + planeAt, planeEnd - planeAt, plane, static_cast<size_t>(pw * ph)).Damaged) {
    file->NoteDamage();
    return ReadAsRaw(image, file);
  }
  Assemble(image, plane, pw, ph, colours);
  return image.Quality;
}

// Writes at the stream's present position, without clearing or seeking.
bool WriteJpeg(const TImg& image, TVFile* file, int quality) {
  std::vector<uint8_t> jpeg;
  if (!image.HasPixels() ||
      !EncodeJpeg(image.Pixels, image.Width, image.Height, image.Width, quality < 0 ? 100 : quality, jpeg))
    return false;
  file->Write(jpeg.data(), static_cast<int32_t>(jpeg.size()));
  return true;
}
