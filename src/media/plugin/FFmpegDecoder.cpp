#include "media/plugin/FFmpegCodecs.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>


namespace {

constexpr int kLargestSide = 16384;
constexpr int kLargestRate = 384000;

double Seconds(std::int64_t value, AVRational base) {
  if (value == AV_NOPTS_VALUE || base.den == 0 || base.num == 0) return std::numeric_limits<double>::quiet_NaN();
  return static_cast<double>(value) * base.num / base.den;
}

bool IsStillFormat(const AVInputFormat* format) {
  if (!format || !format->name) return false;
  const std::string name = format->name;
  return name == "image2" || (name.size() > 5 && name.compare(name.size() - 5, 5, "_pipe") == 0);
}

AVCodecContext* OpenDecoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) return nullptr;
  context->thread_count = 1;
  if (avcodec_parameters_to_context(context, stream->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    return nullptr;
  }
  return context;
}

// The demuxers that may read the file: all but those of playlists and
// session descriptions, which are no media of their own but name other files
// or addresses (and a live playlist waits for more of them without end).
const std::string& ReadableFormats() {
  static const std::string formats = [] {
    const std::set<std::string> refused = {"hls", "concat", "imf", "dash", "sdp", "rtsp", "sap"};
    std::string names;
    void* at = nullptr;
    while (const AVInputFormat* format = av_demuxer_iterate(&at)) {
      if (!format->name || refused.count(format->name)) continue;
      names += (names.empty() ? "" : ",") + std::string(format->name);
    }
    return names;
  }();
  return formats;
}

}  // namespace

// The decoding behind TMediaFile.
class TFFmpegDecoder final : public TMediaDecoder {
 public:
  bool Open(const std::string& path, TMediaInfo& info) override;
  bool FrameAt(double t, std::uint32_t* pixels, int width, int height) override;
  void Rewind(double t) override;
  bool ReadSound(double from, double to, const std::function<bool(const std::uint8_t*, std::size_t)>& take,
                 const std::function<bool(double)>& progress) override;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
  TMediaInfo info_;
};

struct TFFmpegDecoder::TState {
  AVFormatContext* format = nullptr;
  int videoIndex = -1;
  int audioIndex = -1;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* shown = av_frame_alloc();
  AVFrame* ahead = av_frame_alloc();
  AVFrame* sound = av_frame_alloc();
  // The scaler's output. Its vector code stores whole blocks of pixels, past
  // the last pixel of a row and so past the end of a picture of the exact
  // size: it scales into this padded buffer, and the rows are copied out.
  AVFrame* scaled = av_frame_alloc();
  // What the resampler was set up for: it reads a frame by these, so a
  // frame of another sample format, rate or channel count (a stream may
  // change them midway) sets it up again rather than being read past its planes.
  int soundFormat = AV_SAMPLE_FMT_NONE;
  int soundRate = 0;
  int soundChannels = 0;
  double shownTime = 0;
  double aheadTime = 0;
  bool haveShown = false;
  bool haveAhead = false;
  bool videoEnd = false;
  bool videoFlushed = false;
  bool audioFlushed = false;

  ~TState() {
    sws_freeContext(sws);
    swr_free(&swr);
    av_frame_free(&shown);
    av_frame_free(&ahead);
    av_frame_free(&sound);
    av_frame_free(&scaled);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
  }

  // The next frame of one stream (the packets of the other are dropped).
  bool Decode(AVCodecContext* context, int index, bool& flushed, AVFrame* frame) {
    for (;;) {
      const int received = avcodec_receive_frame(context, frame);
      if (received == 0) return true;
      if (received != AVERROR(EAGAIN) || flushed) return false;
      const int read = av_read_frame(format, packet);
      if (read < 0) {
        flushed = true;
        avcodec_send_packet(context, nullptr);
        continue;
      }
      if (packet->stream_index == index) avcodec_send_packet(context, packet);
      av_packet_unref(packet);
    }
  }

  // The resampler from sound of this format, rate and layout to the PCM
  // handed out.
  bool FitResampler(int format, int rate, const AVChannelLayout& layout, const TWaveFormat& pcm) {
    if (swr && format == soundFormat && rate == soundRate && layout.nb_channels == soundChannels) return true;
    swr_free(&swr);
    soundFormat = AV_SAMPLE_FMT_NONE;
    if (format < 0 || rate <= 0 || rate > kLargestRate || layout.nb_channels <= 0) return false;
    AVChannelLayout in{};
    if (av_channel_layout_copy(&in, &layout) < 0 || in.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_uninit(&in);
      av_channel_layout_default(&in, layout.nb_channels);
    }
    AVChannelLayout out{};
    av_channel_layout_default(&out, pcm.Channels);
    const int made = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, static_cast<int>(pcm.SamplesPerSec), &in,
                                         static_cast<AVSampleFormat>(format), rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (made < 0 || swr_init(swr) < 0) {
      swr_free(&swr);
      return false;
    }
    soundFormat = format;
    soundRate = rate;
    soundChannels = layout.nb_channels;
    return true;
  }

  double FrameTime(const AVFrame* frame, int index) const {
    return Seconds(frame->best_effort_timestamp, format->streams[index]->time_base);
  }
};

bool TFFmpegDecoder::Open(const std::string& path, TMediaInfo& info) {
  // What fails is answered here; the library's notes go to no console.
  av_log_set_level(AV_LOG_QUIET);
  info_ = {};
  state_ = std::make_unique<TState>();
  TState& s = *state_;
  if (!s.packet || !s.shown || !s.ahead || !s.sound || !s.scaled) return false;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", ReadableFormats().c_str(), 0);
  const int opened = avformat_open_input(&s.format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return false;
  if (avformat_find_stream_info(s.format, nullptr) < 0) return false;
  for (unsigned i = 0; i < s.format->nb_streams; ++i) {
    const AVStream* stream = s.format->streams[i];
    const AVCodecParameters* p = stream->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && s.videoIndex < 0 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
        p->width > 0 && p->width <= kLargestSide && p->height > 0 && p->height <= kLargestSide) {
      if ((s.video = OpenDecoder(stream))) s.videoIndex = static_cast<int>(i);
    } else if (p->codec_type == AVMEDIA_TYPE_AUDIO && s.audioIndex < 0 && p->sample_rate > 0 &&
               p->sample_rate <= kLargestRate && p->ch_layout.nb_channels > 0) {
      if ((s.audio = OpenDecoder(stream))) s.audioIndex = static_cast<int>(i);
    }
  }
  if (s.videoIndex < 0 && s.audioIndex < 0) return false;
  if (s.videoIndex >= 0) {
    const AVCodecParameters* p = s.format->streams[s.videoIndex]->codecpar;
    info_.Video = true;
    info_.Width = p->width;
    info_.Height = p->height;
  }
  if (s.audioIndex >= 0) {
    const AVCodecParameters* p = s.format->streams[s.audioIndex]->codecpar;
    info_.Sound = true;
    TWaveFormat& a = info_.Audio;
    a.Channels = static_cast<std::uint16_t>(std::min(p->ch_layout.nb_channels, 2));
    a.BitsPerSample = 16;
    a.SamplesPerSec = static_cast<std::uint32_t>(p->sample_rate);
    a.BlockAlign = static_cast<std::uint16_t>(2 * a.Channels);
    a.AvgBytesPerSec = a.BlockAlign * a.SamplesPerSec;
    a.Marker = 0;
  }
  const double start = Seconds(s.format->start_time, AVRational{1, AV_TIME_BASE});
  const double duration = Seconds(s.format->duration, AVRational{1, AV_TIME_BASE});
  info_.Start = std::isfinite(start) ? start : 0;
  info_.Stop = std::isfinite(duration) && duration > 0 ? info_.Start + duration : info_.Start;
  info_.StillPicture = info_.Video && !info_.Sound && IsStillFormat(s.format->iformat);
  if (info_.StillPicture) info_.Stop = info_.Start;
  info = info_;
  return true;
}

void TFFmpegDecoder::Rewind(double t) {
  if (!state_ || !state_->format) return;
  TState& s = *state_;
  const double target = std::isfinite(t) ? std::clamp(t, -1e9, 1e9) : 0;
  av_seek_frame(s.format, -1, static_cast<std::int64_t>(target * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
  if (s.video) avcodec_flush_buffers(s.video);
  if (s.audio) avcodec_flush_buffers(s.audio);
  s.haveShown = s.haveAhead = s.videoEnd = s.videoFlushed = s.audioFlushed = false;
}

bool TFFmpegDecoder::FrameAt(double t, std::uint32_t* pixels, int width, int height) {
  if (!state_ || !state_->video) return false;
  TState& s = *state_;
  for (;;) {
    if (!s.haveAhead) {
      if (s.videoEnd || !s.Decode(s.video, s.videoIndex, s.videoFlushed, s.ahead)) {
        s.videoEnd = true;
        break;
      }
      const double time = s.FrameTime(s.ahead, s.videoIndex);
      s.aheadTime = std::isfinite(time) ? time : (s.haveShown ? s.shownTime : info_.Start);
      s.haveAhead = true;
    }
    if (s.haveShown && s.aheadTime > t) break;
    // The first frame stands for the time before it too.
    std::swap(s.shown, s.ahead);
    s.shownTime = s.aheadTime;
    s.haveShown = true;
    s.haveAhead = false;
    if (s.shownTime > t) break;
  }
  if (!s.haveShown || s.shown->width <= 0 || s.shown->height <= 0) return false;
  if (width != info_.Width || height != info_.Height || !pixels) return false;
  s.sws = sws_getCachedContext(s.sws, s.shown->width, s.shown->height, static_cast<AVPixelFormat>(s.shown->format),
                               info_.Width, info_.Height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s.sws) return false;
  AVFrame* out = s.scaled;
  if (out->width != info_.Width || out->height != info_.Height || !out->data[0]) {
    av_frame_unref(out);
    out->format = AV_PIX_FMT_BGRA;
    out->width = info_.Width;
    out->height = info_.Height;
    // Rows of whole 64-byte blocks, and the library's own padding after the last.
    if (av_frame_get_buffer(out, 64) < 0) return false;
  }
  sws_scale(s.sws, s.shown->data, s.shown->linesize, 0, s.shown->height, out->data, out->linesize);
  // BGRA bytes are the 0xAARRGGBB words of the image; the movie is opaque.
  for (int y = 0; y < info_.Height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(out->data[0] + std::ptrdiff_t{y} * out->linesize[0]);
    std::uint32_t* to = pixels + std::int64_t{y} * info_.Width;
    for (int x = 0; x < info_.Width; ++x) to[x] = row[x] | 0xFF000000u;
  }
  return true;
}

bool TFFmpegDecoder::ReadSound(double from, double to,
                               const std::function<bool(const std::uint8_t*, std::size_t)>& take,
                               const std::function<bool(double)>& progress) {
  if (!state_ || !state_->audio) return false;
  TState& s = *state_;
  const TWaveFormat& a = info_.Audio;
  const int channels = a.Channels;
  const int rate = static_cast<int>(a.SamplesPerSec);
  if (!s.swr && !s.FitResampler(s.audio->sample_fmt, s.audio->sample_rate, s.audio->ch_layout, a)) return false;
  Rewind(from);
  std::vector<std::uint8_t> pcm;
  const std::int64_t frameBytes = 2 * channels;
  // Frames since the start of the media by the decoder's clock; frames
  // without a time stamp follow the ones before them.
  double clock = from;
  while (s.Decode(s.audio, s.audioIndex, s.audioFlushed, s.sound)) {
    const double stamp = s.FrameTime(s.sound, s.audioIndex);
    const double t0 = std::isfinite(stamp) ? stamp : clock;
    const int samples = s.sound->nb_samples;
    if (samples <= 0) continue;
    if (!s.FitResampler(s.sound->format, s.sound->sample_rate, s.sound->ch_layout, a)) continue;
    clock = t0 + static_cast<double>(samples) / s.sound->sample_rate;
    const int room = swr_get_out_samples(s.swr, samples);
    if (room <= 0) continue;
    pcm.resize(static_cast<std::size_t>(room) * static_cast<std::size_t>(frameBytes));
    std::uint8_t* target = pcm.data();
    const int made = swr_convert(s.swr, &target, room, const_cast<const std::uint8_t**>(s.sound->extended_data), samples);
    if (made <= 0) continue;
    // Only the frames from from to to.
    std::int64_t first = 0, last = made;
    // Bounded in floating point first: a far time stamp is no integer.
    if (t0 < from) first = static_cast<std::int64_t>(std::min<double>(made, (from - t0) * rate));
    if (clock > to) last = static_cast<std::int64_t>(std::clamp<double>((to - t0) * rate, first, made));
    const std::int64_t bytes = (last - first) * frameBytes;
    if (bytes > 0 && !take(pcm.data() + first * frameBytes, static_cast<std::size_t>(bytes))) break;
    if (t0 >= to || clock >= to) break;
    if (progress && progress(t0)) break;
  }
  return true;
}

std::unique_ptr<TMediaDecoder> NewFFmpegDecoder() { return std::make_unique<TFFmpegDecoder>(); }
