/*
 * Encodes samples into the two predictive codings and reads coded or plain streams back through a
 * cache. The encoders keep one predictor per channel and switch channel with each sample.
 * TSampleReader picks its decoding from the format in Bind and pulls bytes through NextByte, which
 * refills the cache on demand; State holds the predictors and nibble phase, which Rewind clears
 * and a snapshot puts back together with Reposition.
 */
#include "media/sound/SoundCoding.h"

#include <algorithm>
#include <cstring>

#include "storage/VFile.h"

void TDelta16Encoder::Put(std::int16_t sample, std::vector<std::uint8_t>& out) {
  int& p = predictor_[stereo_ && right_ ? 1 : 0];
  right_ = !right_;
  // The predictor moves by the coded step, so it tracks what the decoder rebuilds. Sample 40 from
  // p 0 gives d 10, byte 106; sample 1000 gives d 250, the bytes 0xC0 and 0xFA, and p becomes
  // 1000.
  const int d = std::clamp((sample - p) / 4, -8191, 8191);
  p += 4 * d;
  if (d >= -96 && d <= 95) {
    out.push_back(static_cast<std::uint8_t>(d + 96));
  } else {
    out.push_back(static_cast<std::uint8_t>(0xC0 | ((d >> 8) & 0x3F)));
    out.push_back(static_cast<std::uint8_t>(d & 0xFF));
  }
}

// The first nibble waits as the high half; the second completes the byte.
void TNibble8Encoder::Nibble(int n, std::vector<std::uint8_t>& out) {
  if (pending_ < 0) {
    pending_ = n & 0xF;
  } else {
    out.push_back(static_cast<std::uint8_t>(pending_ << 4 | (n & 0xF)));
    pending_ = -1;
  }
}

void TNibble8Encoder::Put(std::uint8_t sample, std::vector<std::uint8_t>& out) {
  int& p = predictor_[stereo_ && right_ ? 1 : 0];
  right_ = !right_;
  // Byte 200 from p 0 gives d 72, written as nibbles 8, 4, 8.
  const int d = std::clamp(sample - 128 - p, -127, 127);
  p += d;
  if (d >= -7 && d <= 7) {
    Nibble(d, out);
  } else {
    Nibble(8, out);
    Nibble(d >> 4, out);
    Nibble(d, out);
  }
}

void TNibble8Encoder::Finish(std::vector<std::uint8_t>& out) {
  if (pending_ >= 0) Nibble(0, out);
}

TSampleReader::TSampleReader() : cache_(kCacheBytes) {}

void TSampleReader::Bind(TVFile* stream, const TWaveFormat& format, std::int32_t dataStart) {
  Stream = stream;
  dataStart_ = dataStart;
  stereo_ = format.Channels == 2;
  kind_ = TKind::Silence;
  if (format.Channels == 1 || format.Channels == 2) {
    if (format.BitsPerSample == 16) kind_ = format.Marker != 0 ? TKind::Delta16 : TKind::Plain16;
    if (format.BitsPerSample == 8) kind_ = format.Marker != 0 ? TKind::Nibble8 : TKind::Plain8;
  }
  Rewind();
}

void TSampleReader::Rewind() {
  StreamPos = dataStart_;
  CachePos = kCacheBytes;
  State = {};
}

void TSampleReader::Reposition(std::int64_t streamPos, std::int32_t cachePos) {
  // The cache is reloaded only for a new stream position with a cache position inside it, from
  // streamPos minus the cache size, floored at 0.
  if (streamPos != StreamPos && cachePos >= 0 && cachePos < kCacheBytes) {
    std::memset(cache_.data(), 0, cache_.size());
    if (Stream) {
      Stream->Seek(static_cast<std::int32_t>(std::max<std::int64_t>(0, streamPos - kCacheBytes)));
      Stream->Read(cache_.data(), kCacheBytes);
    }
  }
  StreamPos = streamPos;
  CachePos = std::clamp(cachePos, 0, kCacheBytes);
}

std::uint8_t TSampleReader::NextByte() {
  if (CachePos >= kCacheBytes) {
    // Zeroed first, so bytes a short read leaves out read as 0.
    std::memset(cache_.data(), 0, cache_.size());
    // Positions stay within the 32-bit streams; a sound read on past its end
    // reads zeros.
    if (Stream && StreamPos < 0x7FFFFFFF - kCacheBytes) {
      Stream->Seek(static_cast<std::int32_t>(StreamPos));
      Stream->Read(cache_.data(), kCacheBytes);
    }
    StreamPos += kCacheBytes;
    CachePos = 0;
  }
  return cache_[static_cast<std::size_t>(CachePos++)];
}

std::int32_t TSampleReader::NextSample(std::int32_t& predictor) {
  switch (kind_) {
    case TKind::Delta16: {
      const int b = NextByte();
      int d = b - 96;
      // Escape code: 14-bit two's complement, so 0xFF 0xFF gives 0x3FFF, which becomes -1.
      if (b >= 0xC0) {
        d = (b & 0x3F) << 8 | NextByte();
        if (d & 0x2000) d -= 0x4000;
      }
      // The predictor wraps at 16 bits.
      predictor = static_cast<std::int16_t>(predictor + 4 * d);
      return predictor;
    }
    case TKind::Nibble8: {
      auto nibble = [this]() -> int {
        // The nibble phase lives in State, so the two halves of a byte can fall in different
        // calls.
        if (State.NibblePhase == 0) {
          State.LastByte = NextByte();
          State.NibblePhase = 1;
          return State.LastByte >> 4;
        }
        State.NibblePhase = 0;
        return State.LastByte & 0xF;
      };
      const int n = nibble();
      int d = n >= 8 ? n - 16 : n;
      // Escape: the next two nibbles form a signed byte.
      if (n == 8) {
        const int high = nibble();
        d = static_cast<std::int8_t>(high << 4 | nibble());
      }
      predictor = static_cast<std::int8_t>(predictor + d);
      return predictor * 256;
    }
    case TKind::Plain8: return (NextByte() - 128) * 256;
    case TKind::Plain16: {
      const int low = NextByte();
      return static_cast<std::int16_t>(low | NextByte() << 8);
    }
    case TKind::Silence: break;
  }
  return 0;
}

void TSampleReader::NextFrame(std::int32_t& left, std::int32_t& right) {
  left = NextSample(State.AccLeft);
  // A mono frame gives its one sample to both channels.
  right = stereo_ ? NextSample(State.AccRight) : left;
}
