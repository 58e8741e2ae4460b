/*
 * Opens a movie file with libavformat and records, all inside the constructor, what it holds: the
 * container, the stream count, the first video and first audio stream's parameters, each video
 * packet's time, the sound's end, and every decoded picture's centre colour. Opened stays false
 * and every other field keeps its default when the file cannot be opened or its streams cannot be
 * read. Video packets are fed to a decoder as they are read, and the decoder is flushed after the
 * last packet.
 */
#pragma once

// What FFmpeg reads back from a written movie file: the streams' codecs,
// the number of video frames, their times and the sound's length.

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

struct TMovieProbe {
  // Converts the frame to packed RGB24 at its own size and picks the pixel at (width / 2, height /
  // 2). 0xFFFFFFFF, answered when no scaler can be made, lies outside the 24-bit colour range.
  static std::uint32_t CentreOf(const AVFrame* frame) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame->width) * frame->height * 3 + 64);
    SwsContext* scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                        frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr,
                                        nullptr);
    if (!scaler) return 0xFFFFFFFFu;
    std::uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
    // No row padding, so row y starts at y * width * 3, which the offset below relies on.
    int strides[4] = {frame->width * 3, 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scaler);
    // For a 4 x 3 frame: row 1, column 2, so (1 * 4 + 2) * 3 = byte 18.
    const std::size_t at = (static_cast<std::size_t>(frame->height / 2) * frame->width + frame->width / 2) * 3;
    return static_cast<std::uint32_t>(rgb[at]) << 16 | rgb[at + 1] << 8 | rgb[at + 2];
  }

  bool Opened = false;
  std::string Container;
  int Streams = 0;
  AVCodecID VideoCodec = AV_CODEC_ID_NONE, AudioCodec = AV_CODEC_ID_NONE;
  int Width = 0, Height = 0;
  int SampleRate = 0, Channels = 0;
  std::vector<std::int64_t> FrameMs;  // each video packet's time
  double AudioSeconds = 0;            // the last sound packet's end
  int DecodedFrames = 0;              // pictures the decoder gave back
  std::vector<std::uint32_t> Centres;  // each decoded picture's centre pixel, 0xRRGGBB

  explicit TMovieProbe(const std::string& path) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return;
    if (avformat_find_stream_info(input, nullptr) < 0) {
      avformat_close_input(&input);
      return;
    }
    Opened = true;
    Container = input->iformat->name;
    Streams = static_cast<int>(input->nb_streams);
    int video = -1, audio = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
      const AVCodecParameters* p = input->streams[i]->codecpar;
      // The `< 0` tests keep only the first stream of each kind; later video or audio streams are
      // not probed.
      if (p->codec_type == AVMEDIA_TYPE_VIDEO && video < 0) {
        video = static_cast<int>(i);
        VideoCodec = p->codec_id;
        Width = p->width;
        Height = p->height;
      } else if (p->codec_type == AVMEDIA_TYPE_AUDIO && audio < 0) {
        audio = static_cast<int>(i);
        AudioCodec = p->codec_id;
        SampleRate = p->sample_rate;
        Channels = p->ch_layout.nb_channels;
      }
    }
    // The decoder stays null when there is no video stream, no decoder for its codec, or it fails
    // to open; times are still gathered then, but DecodedFrames stays 0 and Centres stays empty.
    AVCodecContext* decoder = nullptr;
    if (video >= 0) {
      const AVCodec* codec = avcodec_find_decoder(input->streams[video]->codecpar->codec_id);
      decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
      if (decoder && (avcodec_parameters_to_context(decoder, input->streams[video]->codecpar) < 0 ||
                      avcodec_open2(decoder, codec, nullptr) < 0))
        avcodec_free_context(&decoder);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes every picture the decoder has ready; a negative answer, such as "needs more input" or
    // end of stream, ends the loop.
    const auto drain = [&] {
      while (avcodec_receive_frame(decoder, frame) >= 0) {
        ++DecodedFrames;
        Centres.push_back(CentreOf(frame));
      }
    };
    while (av_read_frame(input, packet) >= 0) {
      const AVStream* stream = input->streams[packet->stream_index];
      if (packet->stream_index == video) {
        // Times are in packet order as read, not sorted; with time base 1/90000 a pts of 180000
        // gives 2000 ms.
        FrameMs.push_back(av_rescale_q(packet->pts, stream->time_base, AVRational{1, 1000}));
        if (decoder && avcodec_send_packet(decoder, packet) >= 0) drain();
      } else if (packet->stream_index == audio) {
        // The end is (pts + duration) in seconds, and the maximum keeps the latest. With time base
        // 1/44100, pts 88200 and duration 1024, this comes to about 2.023 s.
        AudioSeconds = std::max(AudioSeconds, (packet->pts + packet->duration) * av_q2d(stream->time_base));
      }
      av_packet_unref(packet);
    }
    // A null packet puts the decoder into draining mode, so pictures it still holds back come out
    // and are counted.
    if (decoder && avcodec_send_packet(decoder, nullptr) >= 0) drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
  }
};
