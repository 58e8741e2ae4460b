#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TImg;
struct GifFileType;

// GIF files read for image parts: the logical screen and every frame as
// palette indices with its colour table and control extension, composed one
// after another onto a canvas of the screen's size.

// Disposal method of a frame's graphic control extension.
enum class TGifDisposal : std::uint8_t { None = 0, Keep = 1, Background = 2, Previous = 3 };

struct TGifFrame {
  // The rows of the frame that fall on the screen: row k of Indices
  // (ClippedWidth bytes) lands on screen row RowY[k] from column Left.
  std::int32_t Left = 0;
  std::int32_t ClippedWidth = 0;
  std::vector<std::int32_t> RowY;
  std::vector<std::uint8_t> Indices;
  // Entry j: 0xFF000000 | RGB of palette entry j (opaque black past the
  // palette's length); the transparent entry is left as is (see Transparent).
  std::array<std::uint32_t, 256> Colours{};
  // False when neither the frame nor the file has a colour table.
  bool HasPalette = false;
  bool HasControl = false;
  // Delay in hundredths of a second (control extension only).
  std::int32_t Delay = 0;
  TGifDisposal Disposal = TGifDisposal::None;
  // The index left transparent, -1 for none.
  std::int32_t Transparent = -1;
};

struct TGifFile {
  std::int32_t Width = 0;   // the logical screen, each at most kMaxGifSide
  std::int32_t Height = 0;
  std::vector<TGifFrame> Frames;
  // From the first looping block (NETSCAPE2.0 or ANIMEXTS1.0), at most 255;
  // -1 when the file has none.
  std::int32_t LoopCount = -1;
};

// A part is at most this wide and high, and holds at most this many pages.
constexpr std::int32_t kMaxGifSide = 10000;
constexpr std::size_t kMaxGifFrames = 1000;

// What TGifDecoder::Next met.
enum class TGifStep { Frame, End, Failed };

// Reads a GIF frame by frame from bytes that outlive it: the screen when it
// is made, then one frame per Next, so that a frame can be put to use while
// later ones are still to be decoded. One thread at a time may use it.
class TGifDecoder {
 public:
  TGifDecoder(const std::uint8_t* bytes, std::size_t size);
  ~TGifDecoder();
  TGifDecoder(const TGifDecoder&) = delete;
  TGifDecoder& operator=(const TGifDecoder&) = delete;

  // False when the bytes do not begin as a GIF; Next then fails.
  bool IsOpen() const { return Gif != nullptr; }
  // The logical screen, each at most kMaxGifSide.
  std::int32_t Width() const { return ScreenWidth; }
  std::int32_t Height() const { return ScreenHeight; }
  // The next frame into frame, or past its pixels when frame is null (they
  // are then not decoded). End at the trailer and after kMaxGifFrames frames.
  TGifStep Next(TGifFrame* frame);
  // From the first looping block read so far, as TGifFile::LoopCount.
  std::int32_t LoopCount() const { return Loop; }

  struct TByteSource {
    const std::uint8_t* Bytes = nullptr;
    std::size_t Size = 0;
    std::size_t At = 0;
  };

 private:
  bool ReadExtension();

  TByteSource Source;
  GifFileType* Gif = nullptr;
  std::int32_t ScreenWidth = 0;
  std::int32_t ScreenHeight = 0;
  std::int32_t Loop = -1;
  std::size_t FramesRead = 0;
  // The graphic control extension met since the last image, if any.
  bool ControlSeen = false;
  std::int32_t ControlDelay = 0;
  TGifDisposal ControlDisposal = TGifDisposal::None;
  std::int32_t ControlTransparent = -1;
};

// The GIF in bytes; none when it cannot be read as one. Frames past
// kMaxGifFrames are not read.
std::optional<TGifFile> ReadGif(const std::uint8_t* bytes, std::size_t size);
std::optional<TGifFile> ReadGifFile(const std::string& fileName);
// The whole file, when it can be read and is not too large to be a picture.
bool ReadGifBytes(const std::string& fileName, std::vector<std::uint8_t>& bytes);
// How many frames ReadGif would give (0 for none), found without decoding
// their pixels.
std::size_t CountGifFrames(const std::uint8_t* bytes, std::size_t size);

// Draws frame onto canvas (the screen's size, pixel (0, 0) its top-left):
// every index but the transparent one replaces the canvas pixel with its
// colour, so the frame is composed over what was drawn before. True when a
// canvas pixel changed.
bool ComposeGifFrame(const TGifFrame& frame, TImg& canvas);
