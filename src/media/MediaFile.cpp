/*
 * Keeps one decoder from the codecs plug-in for a single media file. Open makes a fresh decoder
 * and keeps it only when it reads the file. The other calls forward to that decoder, and fail or
 * do nothing while none is open. ReadSound appends the decoded PCM at the end of the output file
 * and refuses pieces past the size cap.
 */
#include "media/MediaFile.h"

#include <limits>

#include "core/Img.h"
#include "media/MediaCodecs.h"
#include "storage/VFile.h"

namespace {

// Sound stays within a 32-bit stream of the container.
constexpr std::int64_t kMostSoundBytes = std::numeric_limits<std::int32_t>::max() - 4096;

}  // namespace

TMediaFile::TMediaFile() = default;
TMediaFile::~TMediaFile() = default;

bool TMediaFile::Open(const std::string& path) {
  // Info is emptied before and after a failed open, so no data from an earlier file survives.
  info_ = {};
  decoder_.reset();
  TMediaCodecs* codecs = MediaCodecs();
  if (!codecs) return false;
  decoder_ = codecs->NewDecoder();
  if (decoder_ && decoder_->Open(path, info_)) return true;
  info_ = {};
  decoder_.reset();
  return false;
}

void TMediaFile::Rewind(double t) {
  if (decoder_) decoder_->Rewind(t);
}

bool TMediaFile::FrameAt(double t, TImg& image) {
  if (!decoder_ || !image.HasPixels()) return false;
  return decoder_->FrameAt(t, image.Pixels, image.Width, image.Height);
}

bool TMediaFile::ReadSound(double from, double to, TVFile& out, const std::function<bool(double)>& progress) {
  if (!decoder_) return false;
  out.Seek(out.Size());
  const auto take = [&out](const std::uint8_t* data, std::size_t count) {
    // Refusing a piece makes the decoder stop. A piece that would cross the cap is not partly
    // written.
    if (out.Size() + static_cast<std::int64_t>(count) > kMostSoundBytes) return false;
    out.Write(data, static_cast<std::int32_t>(count));
    return true;
  };
  return decoder_->ReadSound(from, to, take, progress);
}
