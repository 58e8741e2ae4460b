// Saving a 60 s board as a movie: a 640 x 480 picture board of six pages of
// 10 s, played offline and written to real files through the AVI dialog
// (Microsoft Video 1 at 10 frames a second) and the WMV writer (WMV2 at its
// standard profile's 30 frames a second). Peer: FFmpeg encoding the same
// number of frames of the same size with the same codec into the same
// container directly, without playing, drawing or converting the board; for
// WMV the peer encodes the board's own pages (converted to YUV before the
// timing) and the same minute of sound (silence: the board has none) through
// WMA2, as the export writes its sound track. Printed: each export's time as
// a share of the board's minute, its ratio to the peer and the machine's load.

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "MadeOnce.h"
#include "PictureBoardWorld.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "ui/panels/SaveAVIF.h"
#include "ui/panels/SaveWMVF.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPages = 6;
constexpr int kPageMs = 10000;
// Six pages of 10000 ms give 60.0 s; every frame count below is this times a frame rate, so 600
// frames for AVI and 1800 for WMV.
constexpr double kBoardSeconds = kPages * kPageMs / 1000.0;
constexpr int kAviFps = 10;
constexpr int kWmvFps = 30;

// The board's pages: colour ramps, each page of its own blue.
void PaintMoviePage(TImg& picture, int page) {
  // Red ramps with x and green with y, each from 0 up to 254 (639 * 255 / 640 truncates to 254),
  // and blue is page * 40, so page 5 gets 200 and still fits in its byte; alpha is always 0xFF.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      picture.Pixels[y * kWidth + x] = 0xFF000000u | static_cast<std::uint32_t>((x * 255 / kWidth) << 16 |
                                                                               (y * 255 / kHeight) << 8 | page * 40);
}

// The benchmarks reach one board of six painted pages through MadeOnce<TMovieWorld>(), and both
// exports below write that board.
struct TMovieWorld : TPictureBoardWorld {
  TMovieWorld() : TPictureBoardWorld(kWidth, kHeight, kPages, kPageMs, PaintMoviePage) {}

  // The fields are set after FormShow, so the values written here are the ones OKBtnClick sees;
  // success needs both its result and the dialog's Saved flag.
  bool ExportAvi(const std::string& path) {
    TSaveAVIF dialog;
    dialog.Subject = board.get();
    dialog.FormShow();
    dialog.FileName = path;
    dialog.UseMinMaxTime = false;
    dialog.OpenAfterSave = false;
    dialog.Fps = kAviFps;
    dialog.SaveSizeW = std::to_string(kWidth);
    dialog.SaveSizeH = std::to_string(kHeight);
    return dialog.OKBtnClick() && dialog.Saved;
  }

  // A writer that already holds error text on construction fails at once, before any frame is
  // drawn; afterwards success needs a written path and still no error text.
  bool ExportWmv(const std::string& path) {
    TSaveWMVF wmv;
    if (!wmv.ErrorText.empty()) return false;
    wmv.Subject = board.get();
    wmv.FileName = path;
    wmv.WantedWidth = kWidth;
    wmv.WantedHeight = kHeight;
    wmv.OkBtnClick();
    return !wmv.WrittenPath.empty() && wmv.ErrorText.empty();
  }
};

// FFmpeg alone: frames of the same size, one colour each page, encoded and
// muxed into a file.
bool EncodeDirectly(const std::string& path, const char* muxer, AVCodecID codecId, AVPixelFormat format, int fps,
                    std::int64_t bitRate) {
  // Each setup step runs only while ok holds, so a failure part-way skips the rest, while the
  // frees at the end run on every path except a failed context allocation.
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, muxer, path.c_str()) < 0) return false;
  const AVCodec* codec = avcodec_find_encoder(codecId);
  AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
  AVStream* stream = avformat_new_stream(out, nullptr);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  bool ok = context && stream && frame && packet;
  if (ok) {
    context->width = kWidth;
    context->height = kHeight;
    context->pix_fmt = format;
    context->time_base = {1, fps};
    context->framerate = {fps, 1};
    // A bitRate of 0 leaves the encoder's own default in place, as the AVI peer asks.
    if (bitRate) context->bit_rate = bitRate;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = avcodec_open2(context, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, context) >= 0;
  }
  if (ok) {
    stream->time_base = context->time_base;
    frame->format = format;
    frame->width = kWidth;
    frame->height = kHeight;
    ok = av_frame_get_buffer(frame, 0) >= 0 && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(out, nullptr) >= 0;
  }
  // Pulls every packet the encoder has ready and moves its times from the codec's 1/fps base to
  // the stream's, which the muxer may have changed in avformat_write_header.
  const auto drain = [&] {
    while (avcodec_receive_packet(context, packet) >= 0) {
      av_packet_rescale_ts(packet, context->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(out, packet);
    }
  };
  // 60.0 s at 10 frames a second gives 600 frames.
  const int frames = static_cast<int>(kBoardSeconds * fps);
  for (int i = 0; ok && i < frames; ++i) {
    ok = av_frame_make_writable(frame) >= 0;
    // RGB555 has only plane 0; for YUV 4:2:0 the two chroma planes have half the rows. Each byte
    // of a row, padding included, gets 40 * page + y % 64, where page is i * 6 / 600, so frame 250
    // is page 2 and its row 70 holds 80 + 6 = 86.
    for (int plane = 0; ok && plane < AV_NUM_DATA_POINTERS && frame->data[plane]; ++plane)
      for (int y = 0; y < (plane == 0 || format != AV_PIX_FMT_YUV420P ? kHeight : kHeight / 2); ++y)
        std::fill_n(frame->data[plane] + y * frame->linesize[plane], frame->linesize[plane],
                    static_cast<std::uint8_t>(40 * (i * kPages / frames) + y % 64));
    // Presentation times count frames in the 1/fps time base.
    frame->pts = i;
    ok = ok && avcodec_send_frame(context, frame) >= 0;
    if (ok) drain();
  }
  // A null frame puts the encoder into draining, so the packets it still holds are written before
  // the trailer.
  if (ok) {
    avcodec_send_frame(context, nullptr);
    drain();
    av_write_trailer(out);
  }
  // The pb check keeps avio_closep off a context whose file was never opened.
  if (out && out->pb) avio_closep(&out->pb);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&context);
  avformat_free_context(out);
  return ok;
}

// The board's pages as the WMV peer's frames: YUV 4:2:0 pictures.
std::vector<AVFrame*> PageFrames() {
  std::vector<AVFrame*> frames;
  SwsContext* scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGRA, kWidth, kHeight, AV_PIX_FMT_YUV420P,
                                      SWS_POINT, nullptr, nullptr, nullptr);
  TImg picture(kWidth, kHeight);
  for (int page = 0; page < kPages; ++page) {
    // Each page is drawn onto white rather than over the previous page's pixels.
    picture.Fill(0xFFFFFFFFu);
    MadeOnce<TMovieWorld>().board->DrawStretched(picture, page);
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    av_frame_get_buffer(frame, 0);
    // The board's picture is one packed BGRA plane, 640 * 4 = 2560 bytes a row.
    const std::uint8_t* planes[4] = {reinterpret_cast<const std::uint8_t*>(picture.Pixels), nullptr, nullptr, nullptr};
    const int strides[4] = {kWidth * 4, 0, 0, 0};
    sws_scale(scaler, planes, strides, 0, kHeight, frame->data, frame->linesize);
    frames.push_back(frame);
  }
  sws_freeContext(scaler);
  return frames;
}

// FFmpeg alone writing the WMV: WMV2 frames of the pages at 30 a second and
// a WMA2 track of the same length, interleaved into ASF.
bool EncodeWmvDirectly(const std::string& path, const std::vector<AVFrame*>& pages) {
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "asf", path.c_str()) < 0) return false;
  const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
  const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
  AVCodecContext* video = videoCodec ? avcodec_alloc_context3(videoCodec) : nullptr;
  AVCodecContext* audio = audioCodec ? avcodec_alloc_context3(audioCodec) : nullptr;
  AVStream* videoStream = avformat_new_stream(out, nullptr);
  AVStream* audioStream = avformat_new_stream(out, nullptr);
  AVFrame* sound = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  bool ok = video && audio && videoStream && audioStream && sound && packet;
  if (ok) {
    video->width = kWidth;
    video->height = kHeight;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = {1, kWmvFps};
    video->framerate = {kWmvFps, 1};
    video->gop_size = kWmvFps;
    video->bit_rate = 1'000'000;
    audio->sample_rate = 44100;
    av_channel_layout_default(&audio->ch_layout, 2);
    // Uses the encoder's first listed sample format, or planar float when it lists none.
    audio->sample_fmt = audioCodec->sample_fmts ? audioCodec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    audio->time_base = {1, 44100};
    audio->bit_rate = 128'000;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) {
      video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    ok = avcodec_open2(video, videoCodec, nullptr) >= 0 && avcodec_open2(audio, audioCodec, nullptr) >= 0 &&
         avcodec_parameters_from_context(videoStream->codecpar, video) >= 0 &&
         avcodec_parameters_from_context(audioStream->codecpar, audio) >= 0;
  }
  if (ok) {
    videoStream->time_base = video->time_base;
    audioStream->time_base = audio->time_base;
    sound->format = audio->sample_fmt;
    // A frame of frame_size samples is the encoder's fixed frame length, so one silent frame is
    // reused for the whole track.
    sound->nb_samples = audio->frame_size;
    sound->sample_rate = audio->sample_rate;
    ok = av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout) >= 0 && av_frame_get_buffer(sound, 0) >= 0 &&
         avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
  }
  if (ok) av_samples_set_silence(sound->extended_data, 0, sound->nb_samples, 2, audio->sample_fmt);
  const auto drain = [&](AVCodecContext* context, AVStream* stream) {
    while (avcodec_receive_packet(context, packet) >= 0) {
      av_packet_rescale_ts(packet, context->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(out, packet);
    }
  };
  // 60.0 s at 30 frames a second gives 1800 video frames.
  const int frames = static_cast<int>(kBoardSeconds * kWmvFps);
  std::int64_t samples = 0;
  for (int i = 0; ok && i < frames; ++i) {
    // The sound up to this frame's end, then the frame.
    while (ok && samples * kWmvFps < std::int64_t{i + 1} * 44100) {
      sound->pts = samples;
      samples += sound->nb_samples;
      ok = avcodec_send_frame(audio, sound) >= 0;
      drain(audio, audioStream);
    }
    // Page i * 6 / 1800 shows each page for 300 frames. The same AVFrame is sent many times, so
    // its pts is set anew before each send.
    AVFrame* page = pages[static_cast<std::size_t>(i * kPages / frames)];
    page->pts = i;
    ok = ok && avcodec_send_frame(video, page) >= 0;
    if (ok) drain(video, videoStream);
  }
  // Both encoders are flushed, audio first, before the trailer closes the container.
  if (ok) {
    avcodec_send_frame(audio, nullptr);
    drain(audio, audioStream);
    avcodec_send_frame(video, nullptr);
    drain(video, videoStream);
    av_write_trailer(out);
  }
  if (out && out->pb) avio_closep(&out->pb);
  av_packet_free(&packet);
  av_frame_free(&sound);
  avcodec_free_context(&video);
  avcodec_free_context(&audio);
  avformat_free_context(out);
  return ok;
}

// Each run writes the temporary file `name` by write(path); the first that
// writes none ends the benchmark with `failure`.
template <class Write>
void TimeWrites(benchmark::State& state, const char* name, const char* failure, Write write) {
  // The path is made once, so every run overwrites the same file.
  const std::string path = TempFile(name);
  for (auto _ : state)
    if (!write(path)) {
      state.SkipWithError(failure);
      break;
    }
}

void BM_ExportAvi(benchmark::State& state) {
  TimeWrites(state, "tarmola_bench_movie.avi", "the AVI export wrote no file",
             [](const std::string& path) { return MadeOnce<TMovieWorld>().ExportAvi(path); });
}

void BM_FfmpegAvi(benchmark::State& state) {
  TimeWrites(state, "tarmola_bench_movie_peer.avi", "FFmpeg wrote no AVI", [](const std::string& path) {
    return EncodeDirectly(path, "avi", AV_CODEC_ID_MSVIDEO1, AV_PIX_FMT_RGB555, kAviFps, 0);
  });
}

void BM_ExportWmv(benchmark::State& state) {
  TimeWrites(state, "tarmola_bench_movie.wmv", "the WMV export wrote no file",
             [](const std::string& path) { return MadeOnce<TMovieWorld>().ExportWmv(path); });
}

// The pages are drawn and converted before TimeWrites, so only encoding and muxing are timed, and
// they are freed after the runs.
void BM_FfmpegWmv(benchmark::State& state) {
  std::vector<AVFrame*> pages = PageFrames();
  TimeWrites(state, "tarmola_bench_movie_peer.wmv", "FFmpeg wrote no WMV",
             [&](const std::string& path) { return EncodeWmvDirectly(path, pages); });
  for (AVFrame*& page : pages) av_frame_free(&page);
}

}  // namespace

// Each benchmark runs exactly once, and its name gains the /iterations:1 suffix that main looks
// up.
BENCHMARK(BM_ExportAvi)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FfmpegAvi)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportWmv)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FfmpegWmv)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    const auto report = [&](const char* what, const char* ours, const char* peer) {
      // The report line prints only when both results exist. Ours is in milliseconds, so Ours /
      // 600 is the share of the 60000 ms board in percent: 3000 ms gives 5.0 %.
      if (const auto movie = reporter.Against(ours, peer))
        std::printf("%s of a 60 s 640 x 480 board: %.0f ms, %.1f %% of its duration; FFmpeg encoding the same frames "
                    "%.0f ms, ratio %.2f, load %s\n",
                    what, movie->Ours, movie->Ours / (kBoardSeconds * 10.0), movie->Peer, movie->Ratio(),
                    MachineLoad().c_str());
    };
    report("AVI export (Microsoft Video 1, 10 frames a second)", "BM_ExportAvi/iterations:1",
           "BM_FfmpegAvi/iterations:1");
    report("WMV export (WMV2, 30 frames a second, WMA2 sound track)", "BM_ExportWmv/iterations:1",
           "BM_FfmpegWmv/iterations:1");
    // On a loaded machine the processor time is the steadier figure.
    if (const auto cpu = reporter.CpuAgainst("BM_ExportWmv/iterations:1", "BM_FfmpegWmv/iterations:1"))
      std::printf("WMV export CPU time %.0f ms, FFmpeg %.0f ms, ratio %.2f\n", cpu->Ours, cpu->Peer, cpu->Ratio());
    // The goal holds when the export takes at most 1.2 times FFmpeg's time: a peer of 2000 ms
    // allows 2400 ms.
    if (const auto wmv = reporter.Against("BM_ExportWmv/iterations:1", "BM_FfmpegWmv/iterations:1"))
      PrintGoal("WMV export with its sound track, 60 s 640 x 480 board, within 1.2 x FFmpeg", Figure(wmv->Ours, 0, "ms"),
                "FFmpeg writing the same frames and track " + Figure(wmv->Peer, 0, "ms"), wmv->Ratio(),
                wmv->Ours <= 1.2 * wmv->Peer);
  });
}
