// Importing a 60 s 720p movie at 5 frames a second (the decoding, the frame
// pictures and the image part's pages) against FFmpeg decoding the same
// movie alone. The movie is made once with FFmpeg's MPEG-4 encoder
// (10 frames a second) and kept in the temporary folder.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "media/MediaKinds.h"
#include "model/Obj.h"
#include "parts/PartKinds.h"
#include "platform/Desktop.h"
#include "platform/ModalResult.h"
#include "storage/FileM.h"
#include "ui/panels/DShow.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kSeconds = 60;
// The movie is encoded at 10 frames a second: 60 * 10 = 600 frames.
constexpr int kFps = 10;

std::string MoviePath() {
  // Falls back to /tmp when TMPDIR is unset or empty.
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/tarmola-bench-720p.mkv";
}

// A moving picture: bars that scroll, so that every frame differs.
bool MakeMovie(const std::string& path) {
  struct stat st {};
  // Any non-empty file at the path counts as the movie and is reused.
  if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return true;
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, "matroska", path.c_str()) < 0) return false;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return false;
  AVStream* stream = avformat_new_stream(format, nullptr);
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  encoder->width = kWidth;
  encoder->height = kHeight;
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  // Time base 1/10, so frame n's pts n is n / 10 seconds.
  encoder->time_base = AVRational{1, kFps};
  encoder->bit_rate = 2000000;
  // At most 20 frames, two seconds, between key frames.
  encoder->gop_size = 20;
  // Containers that want codec headers globally get the flag before the encoder is opened.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(encoder, codec, nullptr) < 0) return false;
  avcodec_parameters_from_context(stream->codecpar, encoder);
  stream->time_base = encoder->time_base;
  if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(format, nullptr) < 0) return false;
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = kWidth;
  frame->height = kHeight;
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  // Writes every packet the encoder has ready, rescaled from the encoder's time base to the
  // stream's.
  auto drain = [&] {
    while (avcodec_receive_packet(encoder, packet) == 0) {
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(format, packet);
    }
  };
  for (int n = 0; n < kSeconds * kFps; ++n) {
    // The encoder may still hold the frame's buffers, so they are made writable before each new
    // picture.
    av_frame_make_writable(frame);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) frame->data[0][y * frame->linesize[0] + x] = static_cast<std::uint8_t>(((x + 4 * n) / 40 % 2) * 160 + y / 8);
    // Chroma planes are half size: U follows x, V follows y, both in 128..191.
    for (int p = 1; p < 3; ++p)
      for (int y = 0; y < kHeight / 2; ++y)
        for (int x = 0; x < kWidth / 2; ++x) frame->data[p][y * frame->linesize[p] + x] = static_cast<std::uint8_t>(128 + (p == 1 ? x : y) % 64);
    frame->pts = n;
    avcodec_send_frame(encoder, frame);
    drain();
  }
  // A null frame flushes the encoder; the last drain writes what it held back.
  avcodec_send_frame(encoder, nullptr);
  drain();
  av_write_trailer(format);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&encoder);
  avio_closep(&format->pb);
  avformat_free_context(format);
  return true;
}

// The reference: every frame decoded, nothing else.
void DecodeAlone(const std::string& path) {
  AVFormatContext* format = nullptr;
  // When the file cannot be opened nothing is decoded.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return;
  avformat_find_stream_info(format, nullptr);
  // Decodes the first stream only.
  const AVStream* stream = format->streams[0];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder, stream->codecpar);
  // One decoding thread.
  decoder->thread_count = 1;
  avcodec_open2(decoder, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  while (av_read_frame(format, packet) >= 0) {
    avcodec_send_packet(decoder, packet);
    // Each packet is unreferenced after sending, so av_read_frame can refill it.
    av_packet_unref(packet);
    while (avcodec_receive_frame(decoder, frame) == 0) benchmark::DoNotOptimize(frame->data[0]);
  }
  // A null packet flushes the decoder's remaining frames.
  avcodec_send_packet(decoder, nullptr);
  while (avcodec_receive_frame(decoder, frame) == 0) benchmark::DoNotOptimize(frame->data[0]);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
}

// A desktop whose user starts the import at once.
class TImportingDesktop final : public TNullDesktop {
 public:
  // Presses OK at once when the panel is the import panel; every panel is answered kModalOk.
  int RunPanel(TPanel& panel) override {
    if (auto* import = dynamic_cast<TDShowF*>(&panel)) import->OkBtnClick();
    return kModalOk;
  }
};

void BM_FfmpegDecodesAlone(benchmark::State& state) {
  const std::string path = MoviePath();
  if (!MakeMovie(path)) state.SkipWithError("no MPEG-4 encoder to make the movie");
  for (auto _ : state) DecodeAlone(path);
}
BENCHMARK(BM_FfmpegDecodesAlone)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ImportAt5FramesASecond(benchmark::State& state) {
  const std::string path = MoviePath();
  if (!MakeMovie(path)) state.SkipWithError("no MPEG-4 encoder to make the movie");
  // The file, part and media registries are set up once, outside the timed loop.
  TFileM files;
  RegisterPartKinds();
  RegisterMediaKinds();
  TImportingDesktop desktop;
  // Panels during the import go to desktop, which is uninstalled before it leaves scope.
  InstallDesktop(&desktop);
  int pages = 0;
  for (auto _ : state) {
    TDShowF import;
    std::unique_ptr<TObj> part(import.Import(path, nullptr, false));
    // pages keeps the last iteration's page count, 0 when Import returns null.
    pages = part ? part->PageCount() : 0;
  }
  InstallDesktop(nullptr);
  state.counters["pages"] = pages;
}
BENCHMARK(BM_ImportAt5FramesASecond)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    // Prints the import time as a multiple of decoding alone when both runs exist.
    if (const auto import =
            reporter.Against("BM_ImportAt5FramesASecond/iterations:2", "BM_FfmpegDecodesAlone/iterations:2"))
      std::printf("\nimport time / FFmpeg decoding alone: %.2f\n", import->Ratio());
  });
}
