/*
 * Encodes a movie with FFmpeg into an AVI or ASF container, writing through a custom I/O context
 * to a file descriptor the caller supplies. Open checks the format, builds the muxer, a video
 * encoder and stream, and, when sound is asked for, an audio encoder with a resampler and a sample
 * FIFO, then writes the header. Each picture is converted into one reused frame, numbered by
 * SendPicture and encoded; DrainVideo and DrainAudio retime the finished packets and hand them to
 * the interleaving muxer. Sound passes from WriteAudio through the resampler into the FIFO, and
 * SendAudioFrames cuts it into encoder frames. Finish must come last: it flushes every stage and
 * writes the trailer, and after it, or before a successful Open, every write returns false.
 */
#include "media/plugin/FFmpegCodecs.h"

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Size of the AVIO write buffer; the buffer belongs to Io afterwards and is freed through
// Io->buffer in ~TState.
constexpr int kIoBufferBytes = 64 * 1024;
// Rate of the stereo 16-bit sound callers pass in; it is the resampler's input rate and also the
// WMA2 output rate, so only the mono PCM codec changes rate.
constexpr int kSourceRate = 44100;
// A codec that takes any number of samples a frame gets them in these.
constexpr int kPcmFrameSamples = 1024;

// AVIO write callback: loops until all size bytes are written, then returns size, or a negative
// AVERROR when write fails (EIO if write returned 0 with errno unset).
int WriteToHandle(void* opaque, std::uint8_t* data, int size) {
  const int handle = *static_cast<int*>(opaque);
  int done = 0;
  while (done < size) {
    const ssize_t n = ::write(handle, data + done, static_cast<std::size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return AVERROR(errno ? errno : EIO);
    done += static_cast<int>(n);
  }
  return done;
}

// AVIO seek callback; AVSEEK_SIZE asks for the file size without moving, so the position is saved,
// the end is read and the position restored. The AVSEEK_FORCE bit is cleared because lseek only
// understands SEEK_* values.
std::int64_t SeekHandle(void* opaque, std::int64_t offset, int whence) {
  const int handle = *static_cast<int*>(opaque);
  if (whence == AVSEEK_SIZE) {
    const off_t here = ::lseek(handle, 0, SEEK_CUR);
    const off_t end = ::lseek(handle, 0, SEEK_END);
    ::lseek(handle, here, SEEK_SET);
    return end;
  }
  return ::lseek(handle, offset, whence & ~AVSEEK_FORCE);
}

// A value not listed yields AV_CODEC_ID_NONE, for which avcodec_find_encoder finds nothing, so
// CanWriteMovie and Open reject it.
AVCodecID VideoCodecId(TMovieVideoCodec codec) {
  switch (codec) {
    case TMovieVideoCodec::MsVideo1: return AV_CODEC_ID_MSVIDEO1;
    case TMovieVideoCodec::Uncompressed: return AV_CODEC_ID_RAWVIDEO;
    case TMovieVideoCodec::Wmv2: return AV_CODEC_ID_WMV2;
  }
  return AV_CODEC_ID_NONE;
}

AVCodecID AudioCodecId(TMovieAudioCodec codec) {
  switch (codec) {
    case TMovieAudioCodec::None: return AV_CODEC_ID_NONE;
    case TMovieAudioCodec::PcmMono22050: return AV_CODEC_ID_PCM_S16LE;
    case TMovieAudioCodec::Wma2: return AV_CODEC_ID_WMAV2;
  }
  return AV_CODEC_ID_NONE;
}

// The pixel format each encoder is opened with; WriteVideo's scaler converts the caller's pixels
// into it.
AVPixelFormat PixelFormatFor(TMovieVideoCodec codec) {
  switch (codec) {
    case TMovieVideoCodec::MsVideo1: return AV_PIX_FMT_RGB555LE;
    case TMovieVideoCodec::Uncompressed: return AV_PIX_FMT_BGR24;
    case TMovieVideoCodec::Wmv2: return AV_PIX_FMT_YUV420P;
  }
  return AV_PIX_FMT_NONE;
}

// Any container other than Avi gets the asf muxer.
const char* MuxerName(TMovieContainer container) { return container == TMovieContainer::Avi ? "avi" : "asf"; }

}  // namespace

// The encoding behind TMovieWriter.
class TFFmpegEncoder final : public TMovieEncoder {
 public:
  bool Open(int handle, const TMovieFormat& format) override;
  bool WriteVideo(const std::uint8_t* first, std::int64_t stride, TMoviePixels pixels,
                  std::int64_t milliseconds) override;
  bool RepeatVideo(std::int64_t milliseconds) override;
  bool WriteAudio(const std::int16_t* samples, std::int64_t frames) override;
  bool Finish() override;
  const std::string& Error() const override { return error_; }

 private:
  struct TState;
  // Null until Open; a second Open replaces it, freeing everything the first one built.
  std::unique_ptr<TState> State;
  std::string error_;
  // Always returns false, so callers can write return Fail(...); stores what followed by FFmpeg's
  // text for code.
  bool Fail(const std::string& what, int code);
  // Writes the packets the codec has ready (with flush, all it still holds)
  // into the stream, each timed by retime(), which may fail.
  template <class Retime>
  bool Drain(AVCodecContext* codec, AVStream* stream, const char* what, bool flush, Retime retime);
  bool DrainVideo(bool flush);
  // Hands the converted picture to the encoder as the next frame.
  bool SendPicture(std::int64_t milliseconds);
  bool DrainAudio(bool flush);
  bool SendAudioFrames(bool flush);
};

// Owns every library object of one movie. The destructor frees whichever were allocated, so an
// Open that fails half way simply leaves this for destruction.
struct TFFmpegEncoder::TState {
  int Handle = -1;
  TMovieFormat Format;
  AVFormatContext* Muxer = nullptr;
  AVIOContext* Io = nullptr;
  AVCodecContext* VideoCodec = nullptr;
  AVCodecContext* AudioCodec = nullptr;
  AVStream* VideoStream = nullptr;
  AVStream* AudioStream = nullptr;
  SwsContext* Scaler = nullptr;
  TMoviePixels ScalerInput = TMoviePixels::Bgr24;
  SwrContext* Resampler = nullptr;
  AVAudioFifo* Fifo = nullptr;
  AVFrame* Picture = nullptr;
  AVFrame* Sound = nullptr;
  AVPacket* Packet = nullptr;
  std::int64_t VideoFrames = 0;
  // Only filled for ASF; entry i is the time given for the picture with pts i.
  std::vector<std::int64_t> FrameTimes;  // milliseconds, by frame index
  // The pts, in samples at the codec rate, of the next audio frame.
  std::int64_t AudioSamples = 0;
  // Set only when Open succeeds; the write methods refuse to run without it.
  bool HeaderWritten = false;
  bool Finished = false;

  // Muxer is freed before Io because its pb points at Io, and Io's buffer is freed separately
  // because avio_context_free leaves it. The descriptor is not closed here.
  ~TState() {
    av_packet_free(&Packet);
    av_frame_free(&Picture);
    av_frame_free(&Sound);
    if (Fifo) av_audio_fifo_free(Fifo);
    swr_free(&Resampler);
    sws_freeContext(Scaler);
    avcodec_free_context(&VideoCodec);
    avcodec_free_context(&AudioCodec);
    if (Muxer) avformat_free_context(Muxer);
    if (Io) {
      av_freep(&Io->buffer);
      avio_context_free(&Io);
    }
  }
};

// Performs the same lookups Open does without building anything; audio is looked up only when
// requested.
bool CanWriteMovie(const TMovieFormat& format) {
  if (!av_guess_format(MuxerName(format.Container), nullptr, nullptr)) return false;
  if (!avcodec_find_encoder(VideoCodecId(format.Video))) return false;
  return format.Audio == TMovieAudioCodec::None || avcodec_find_encoder(AudioCodecId(format.Audio));
}

bool TFFmpegEncoder::Fail(const std::string& what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  error_ = what + ": " + text;
  return false;
}

bool TFFmpegEncoder::Open(int handle, const TMovieFormat& format) {
  // Failures come back as Error; the libraries say nothing on their own.
  av_log_set_level(AV_LOG_QUIET);
  // Fresh state even when reopening; fields are filled before validation so Error stays
  // meaningful.
  State = std::make_unique<TState>();
  TState& s = *State;
  s.Handle = handle;
  s.Format = format;
  // Width, height and rate must be positive; a rate of 0 would make the time base 1/0.
  if (format.Width < 1 || format.Height < 1 || format.FramesPerSecond < 1) return Fail("size", AVERROR(EINVAL));
  if (format.Video == TMovieVideoCodec::MsVideo1 && !TMovieWriter::FitsMsVideo1(format.Width, format.Height))
    return Fail("Microsoft Video 1", AVERROR(EINVAL));
  const AVOutputFormat* muxer = av_guess_format(MuxerName(format.Container), nullptr, nullptr);
  const AVCodec* videoEncoder = avcodec_find_encoder(VideoCodecId(format.Video));
  if (!muxer || !videoEncoder) return Fail("encoder", AVERROR_ENCODER_NOT_FOUND);
  int rc = avformat_alloc_output_context2(&s.Muxer, muxer, nullptr, nullptr);
  if (rc < 0) return Fail("muxer", rc);
  // Freed here only if avio_alloc_context fails; otherwise Io owns it.
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
  if (!buffer) return Fail("memory", AVERROR(ENOMEM));
  // Write flag set; opaque points at s.Handle inside State, so both callbacks read the descriptor
  // from there for as long as State lives.
  s.Io = avio_alloc_context(buffer, kIoBufferBytes, 1, &s.Handle, nullptr, WriteToHandle, SeekHandle);
  if (!s.Io) {
    av_free(buffer);
    return Fail("memory", AVERROR(ENOMEM));
  }
  s.Muxer->pb = s.Io;
  // Containers that want codec headers up front need each encoder opened with the global-header
  // flag.
  const bool globalHeader = (s.Muxer->oformat->flags & AVFMT_GLOBALHEADER) != 0;

  s.VideoCodec = avcodec_alloc_context3(videoEncoder);
  if (!s.VideoCodec) return Fail("memory", AVERROR(ENOMEM));
  s.VideoCodec->width = format.Width;
  s.VideoCodec->height = format.Height;
  s.VideoCodec->pix_fmt = PixelFormatFor(format.Video);
  // One tick per frame, so a frame's pts is its index: at 15 fps the base is 1/15.
  s.VideoCodec->time_base = AVRational{1, format.FramesPerSecond};
  s.VideoCodec->framerate = AVRational{format.FramesPerSecond, 1};
  // A keyframe at least once per second of frames.
  s.VideoCodec->gop_size = format.FramesPerSecond;
  if (format.VideoBitRate > 0) s.VideoCodec->bit_rate = format.VideoBitRate;
  if (globalHeader) s.VideoCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Opened before its parameters are copied so the stream receives the encoder's extradata.
  if ((rc = avcodec_open2(s.VideoCodec, videoEncoder, nullptr)) < 0) return Fail("video encoder", rc);
  s.VideoStream = avformat_new_stream(s.Muxer, nullptr);
  if (!s.VideoStream) return Fail("memory", AVERROR(ENOMEM));
  if ((rc = avcodec_parameters_from_context(s.VideoStream->codecpar, s.VideoCodec)) < 0) return Fail("video", rc);
  // ASF counts in milliseconds, so that each frame keeps its own time.
  s.VideoStream->time_base =
      format.Container == TMovieContainer::Asf ? AVRational{1, 1000} : AVRational{1, format.FramesPerSecond};

  if (format.Audio != TMovieAudioCodec::None) {
    const AVCodec* audioEncoder = avcodec_find_encoder(AudioCodecId(format.Audio));
    if (!audioEncoder) return Fail("audio encoder", AVERROR_ENCODER_NOT_FOUND);
    s.AudioCodec = avcodec_alloc_context3(audioEncoder);
    if (!s.AudioCodec) return Fail("memory", AVERROR(ENOMEM));
    // PcmMono22050 means one channel at 22050 Hz; WMA2 stays stereo at 44100 Hz.
    const bool mono = format.Audio == TMovieAudioCodec::PcmMono22050;
    s.AudioCodec->sample_rate = mono ? 22050 : kSourceRate;
    av_channel_layout_default(&s.AudioCodec->ch_layout, mono ? 1 : 2);
    // The encoder's first listed sample format, or signed 16-bit when it lists none.
    s.AudioCodec->sample_fmt = audioEncoder->sample_fmts ? audioEncoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    s.AudioCodec->time_base = AVRational{1, s.AudioCodec->sample_rate};
    s.AudioCodec->bit_rate = format.AudioBitRate > 0 ? format.AudioBitRate : 128000;
    if (globalHeader) s.AudioCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(s.AudioCodec, audioEncoder, nullptr)) < 0) return Fail("audio encoder", rc);
    s.AudioStream = avformat_new_stream(s.Muxer, nullptr);
    if (!s.AudioStream) return Fail("memory", AVERROR(ENOMEM));
    if ((rc = avcodec_parameters_from_context(s.AudioStream->codecpar, s.AudioCodec)) < 0) return Fail("audio", rc);
    // avformat_write_header may still change stream time bases, which is why the drains rescale
    // against the stream's time_base per packet.
    s.AudioStream->time_base = s.AudioCodec->time_base;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // Converts 44100 Hz interleaved stereo S16 into the codec's layout, format and rate, e.g.
    // halving the rate and mixing to mono for PCM.
    if ((rc = swr_alloc_set_opts2(&s.Resampler, &s.AudioCodec->ch_layout, s.AudioCodec->sample_fmt,
                                  s.AudioCodec->sample_rate, &stereo, AV_SAMPLE_FMT_S16, kSourceRate, 0, nullptr)) <
            0 ||
        (rc = swr_init(s.Resampler)) < 0)
      return Fail("resampler", rc);
    // Starts with room for one PCM frame and grows as WriteAudio adds samples.
    s.Fifo = av_audio_fifo_alloc(s.AudioCodec->sample_fmt, s.AudioCodec->ch_layout.nb_channels, kPcmFrameSamples);
    s.Sound = av_frame_alloc();
    if (!s.Fifo || !s.Sound) return Fail("memory", AVERROR(ENOMEM));
  }

  // One picture frame reused for every image; RepeatVideo relies on it keeping the last
  // conversion.
  s.Picture = av_frame_alloc();
  s.Packet = av_packet_alloc();
  if (!s.Picture || !s.Packet) return Fail("memory", AVERROR(ENOMEM));
  s.Picture->format = s.VideoCodec->pix_fmt;
  s.Picture->width = format.Width;
  s.Picture->height = format.Height;
  if ((rc = av_frame_get_buffer(s.Picture, 0)) < 0) return Fail("memory", rc);
  // Written only after all streams exist.
  if ((rc = avformat_write_header(s.Muxer, nullptr)) < 0) return Fail("header", rc);
  s.HeaderWritten = true;
  return true;
}

template <class Retime>
bool TFFmpegEncoder::Drain(AVCodecContext* codec, AVStream* stream, const char* what, bool flush, Retime retime) {
  TState& s = *State;
  if (flush) avcodec_send_frame(codec, nullptr);
  for (;;) {
    const int rc = avcodec_receive_packet(codec, s.Packet);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return Fail(what, rc);
    if (!retime()) return false;
    s.Packet->stream_index = stream->index;
    const int written = av_interleaved_write_frame(s.Muxer, s.Packet);
    if (written < 0) return Fail("write", written);
  }
}

bool TFFmpegEncoder::DrainVideo(bool flush) {
  TState& s = *State;
  return Drain(s.VideoCodec, s.VideoStream, "video", flush, [&] {
    // The codec counts frames (none reordered); in ASF the packet carries
    // the frame's own time instead of its index.
    if (s.Format.Container == TMovieContainer::Asf) {
      // The codec's pts is the frame index from SendPicture: frame 3 given 250 ms leaves here with
      // pts and dts 250 in the 1/1000 base.
      const std::int64_t index = s.Packet->pts;
      if (index < 0 || index >= static_cast<std::int64_t>(s.FrameTimes.size())) return Fail("video", AVERROR_BUG);
      s.Packet->pts = s.Packet->dts = s.FrameTimes[static_cast<std::size_t>(index)];
    } else {
      // AVI: rescaled from 1/fps into the stream's base as the muxer left it.
      av_packet_rescale_ts(s.Packet, s.VideoCodec->time_base, s.VideoStream->time_base);
    }
    s.Packet->duration = 0;
    return true;
  });
}

bool TFFmpegEncoder::WriteVideo(const std::uint8_t* first, std::int64_t stride, TMoviePixels pixels,
                              std::int64_t milliseconds) {
  if (!State || !State->HeaderWritten || State->Finished) return false;
  TState& s = *State;
  // The scaler is rebuilt only when the input pixel kind changes; sizes match, so it only converts
  // format.
  if (!s.Scaler || s.ScalerInput != pixels) {
    sws_freeContext(s.Scaler);
    s.ScalerInput = pixels;
    // Any kind other than Bgr24 is read as BGRA.
    const AVPixelFormat from = pixels == TMoviePixels::Bgr24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGRA;
    s.Scaler = sws_getContext(s.Format.Width, s.Format.Height, from, s.Format.Width, s.Format.Height,
                              s.VideoCodec->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    if (!s.Scaler) return Fail("scaler", AVERROR(ENOMEM));
  }
  // If the encoder still holds a reference to the buffer, a new one is made so the earlier frame
  // stays untouched.
  int rc = av_frame_make_writable(s.Picture);
  if (rc < 0) return Fail("memory", rc);
  // One packed plane at the caller's stride, narrowed to int.
  const std::uint8_t* planes[4] = {first, nullptr, nullptr, nullptr};
  const int strides[4] = {static_cast<int>(stride), 0, 0, 0};
  sws_scale(s.Scaler, planes, strides, 0, s.Format.Height, s.Picture->data, s.Picture->linesize);
  return SendPicture(milliseconds);
}

// Sends the last converted picture again under a new time; at least one picture must have been
// sent.
bool TFFmpegEncoder::RepeatVideo(std::int64_t milliseconds) {
  if (!State || !State->HeaderWritten || State->Finished) return false;
  if (State->VideoFrames == 0) return Fail("video", AVERROR(EINVAL));
  // The converted picture is still there: the encoder only took a reference.
  return SendPicture(milliseconds);
}

bool TFFmpegEncoder::SendPicture(std::int64_t milliseconds) {
  TState& s = *State;
  // Consecutive indices: the third picture gets pts 2, which DrainVideo maps back through
  // FrameTimes.
  s.Picture->pts = s.VideoFrames++;
  if (s.Format.Container == TMovieContainer::Asf) s.FrameTimes.push_back(milliseconds);
  if (const int rc = avcodec_send_frame(s.VideoCodec, s.Picture); rc < 0) return Fail("video", rc);
  return DrainVideo(false);
}

bool TFFmpegEncoder::DrainAudio(bool flush) {
  TState& s = *State;
  return Drain(s.AudioCodec, s.AudioStream, "audio", flush, [&] {
    // The encoder's lead-in would start the sound before 0 and the muxer
    // would move every picture by as much: the sound starts at 0 instead.
    if (s.Packet->pts != AV_NOPTS_VALUE) s.Packet->pts += s.AudioCodec->initial_padding;
    // With an initial padding of 1024 samples, a first packet at -1024 lands at 0.
    if (s.Packet->dts != AV_NOPTS_VALUE) s.Packet->dts += s.AudioCodec->initial_padding;
    // From 1/sample_rate into the stream's time base.
    av_packet_rescale_ts(s.Packet, s.AudioCodec->time_base, s.AudioStream->time_base);
    return true;
  });
}

// Cuts FIFO samples into frames of frame_size, or of kPcmFrameSamples when the codec takes any
// size. Without flush a partial frame waits for more input; e.g. 2500 samples in frames of 1024
// send two and keep 452, which a flush sends as a 452-sample frame, or a 1024-sample one padded
// with silence when short frames are not allowed.
bool TFFmpegEncoder::SendAudioFrames(bool flush) {
  TState& s = *State;
  const int frameSize = s.AudioCodec->frame_size > 0 ? s.AudioCodec->frame_size : kPcmFrameSamples;
  const bool shortLast = s.AudioCodec->frame_size <= 0 ||
                         (s.AudioCodec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
  while (av_audio_fifo_size(s.Fifo) >= frameSize || (flush && av_audio_fifo_size(s.Fifo) > 0)) {
    const int available = av_audio_fifo_size(s.Fifo);
    const int take = std::min(available, frameSize);
    // Releases the previous buffer, which the encoder may still reference, before a fresh one is
    // allocated.
    av_frame_unref(s.Sound);
    s.Sound->nb_samples = shortLast ? take : frameSize;
    s.Sound->format = s.AudioCodec->sample_fmt;
    s.Sound->sample_rate = s.AudioCodec->sample_rate;
    int rc = av_channel_layout_copy(&s.Sound->ch_layout, &s.AudioCodec->ch_layout);
    if (rc < 0 || (rc = av_frame_get_buffer(s.Sound, 0)) < 0) return Fail("memory", rc);
    // A codec of fixed frames gets its last one filled up with silence.
    av_samples_set_silence(s.Sound->extended_data, 0, s.Sound->nb_samples, s.Sound->ch_layout.nb_channels,
                           s.AudioCodec->sample_fmt);
    // The taken samples fill the front; the rest stays silent.
    av_audio_fifo_read(s.Fifo, reinterpret_cast<void**>(s.Sound->extended_data), take);
    // Padding samples count too, so pts stay contiguous.
    s.Sound->pts = s.AudioSamples;
    s.AudioSamples += s.Sound->nb_samples;
    if ((rc = avcodec_send_frame(s.AudioCodec, s.Sound)) < 0) return Fail("audio", rc);
    if (!DrainAudio(false)) return false;
  }
  return true;
}

// samples are interleaved stereo S16 at 44100 Hz and frames counts sample pairs. Without an audio
// stream the sound is accepted and dropped.
bool TFFmpegEncoder::WriteAudio(const std::int16_t* samples, std::int64_t frames) {
  if (!State || !State->HeaderWritten || State->Finished) return false;
  TState& s = *State;
  if (!s.AudioCodec || frames <= 0) return true;
  // Upper bound of output for this input plus what the resampler already holds; one spare sample
  // is allocated as margin.
  const std::int64_t room = swr_get_out_samples(s.Resampler, static_cast<int>(frames));
  if (room < 0) return Fail("resampler", static_cast<int>(room));
  std::uint8_t** converted = nullptr;
  int rc = av_samples_alloc_array_and_samples(&converted, nullptr, s.AudioCodec->ch_layout.nb_channels,
                                              static_cast<int>(room) + 1, s.AudioCodec->sample_fmt, 0);
  if (rc < 0) return Fail("memory", rc);
  const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(samples)};
  // The resampler may keep some samples in its delay; Finish collects them.
  const int made = swr_convert(s.Resampler, converted, static_cast<int>(room) + 1, in, static_cast<int>(frames));
  bool good = made >= 0;
  if (!good) Fail("resampler", made);
  if (good && made > 0 && av_audio_fifo_write(s.Fifo, reinterpret_cast<void**>(converted), made) < made)
    good = Fail("memory", AVERROR(ENOMEM));
  // converted[0] holds all channel data, converted the pointer array; both are freed before frames
  // are cut.
  av_freep(&converted[0]);
  av_freep(&converted);
  return good && SendAudioFrames(false);
}

// Finished is set first, so every later call returns false even if this one fails. Order:
// resampler tail into the FIFO, FIFO flushed, audio encoder drained, video encoder drained,
// trailer, then the AVIO buffer.
bool TFFmpegEncoder::Finish() {
  if (!State || !State->HeaderWritten || State->Finished) return false;
  TState& s = *State;
  s.Finished = true;
  if (s.AudioCodec) {
    // What the resampler still holds, then the encoder's delay.
    std::uint8_t** rest = nullptr;
    // Room for up to 4096 leftover samples from the resampler.
    const int room = 4096;
    if (av_samples_alloc_array_and_samples(&rest, nullptr, s.AudioCodec->ch_layout.nb_channels, room,
                                           s.AudioCodec->sample_fmt, 0) >= 0) {
      const int made = swr_convert(s.Resampler, rest, room, nullptr, 0);
      if (made > 0) av_audio_fifo_write(s.Fifo, reinterpret_cast<void**>(rest), made);
      av_freep(&rest[0]);
      av_freep(&rest);
    }
    if (!SendAudioFrames(true) || !DrainAudio(true)) return false;
  }
  if (!DrainVideo(true)) return false;
  const int rc = av_write_trailer(s.Muxer);
  if (rc < 0) return Fail("trailer", rc);
  // Pushes bytes still buffered; a write failure during it or earlier shows in Io->error.
  avio_flush(s.Io);
  return s.Io->error == 0 || Fail("write", s.Io->error);
}

// The encoder comes back unopened; Open must succeed before anything else does.
std::unique_ptr<TMovieEncoder> NewFFmpegEncoder() { return std::make_unique<TFFmpegEncoder>(); }
