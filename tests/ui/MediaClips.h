/*
 * Writes a Matroska clip for the media import tests using FFmpeg, with a raw BGR24 video stream, a
 * 16-bit PCM sound stream, or both, as the spec asks. After both streams are set up, the file is
 * opened and the header written. A loop then sends packets in time order, always choosing the
 * stream whose next packet starts earlier, until each stream reaches the clip's length. Finally
 * the trailer is written and everything is freed. The function returns false only if the context
 * cannot be allocated or the file cannot be opened and headed; a failed packet write just ends the
 * clip early.
 */
#pragma once

// Media files for the import tests, written with FFmpeg's muxers: raw grey
// frames (frame k holds the grey 10 k, so a test sees which frame it got)
// and 16-bit PCM sound in a Matroska file.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cstdint>
#include <string>
#include <vector>

struct TClipSpec {
  int Width = 0;  // 0: no video
  int Height = 0;
  double Seconds = 1;
  // Seconds between frames.
  double FrameStep = 0.2;
  int SoundRate = 0;  // 0: no sound
  int Channels = 1;
};

inline bool WriteClip(const std::string& path, const TClipSpec& spec) {
  // FFmpeg's log is silenced so that the tests' output stays clean.
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, "matroska", path.c_str()) < 0) return false;
  AVStream* video = nullptr;
  AVStream* audio = nullptr;
  // The frame step in whole milliseconds.
  const int stepMs = static_cast<int>(spec.FrameStep * 1000 + 0.5);
  if (spec.Width > 0) {
    video = avformat_new_stream(format, nullptr);
    video->time_base = AVRational{1, 1000};
    AVCodecParameters* p = video->codecpar;
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->codec_id = AV_CODEC_ID_RAWVIDEO;
    p->format = AV_PIX_FMT_BGR24;
    p->width = spec.Width;
    p->height = spec.Height;
  }
  if (spec.SoundRate > 0) {
    audio = avformat_new_stream(format, nullptr);
    // One tick per sample, so sample counts can be used directly as pts.
    audio->time_base = AVRational{1, spec.SoundRate};
    AVCodecParameters* p = audio->codecpar;
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = AV_CODEC_ID_PCM_S16LE;
    p->format = AV_SAMPLE_FMT_S16;
    p->sample_rate = spec.SoundRate;
    av_channel_layout_default(&p->ch_layout, spec.Channels);
    // Two bytes per sample per channel: a stereo block is 4 bytes.
    p->block_align = 2 * spec.Channels;
    p->bits_per_coded_sample = 16;
  }
  // Raw frames in Matroska are stored the old way; its header keeps the
  // length exact.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "allow_raw_vfw", "1", 0);
  // The header is written only if the file opened, because && stops at the first failure.
  const bool opened = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(format, &options) >= 0;
  av_dict_free(&options);
  if (!opened) {
    avformat_free_context(format);
    return false;
  }
  AVPacket* packet = av_packet_alloc();
  // With 1.2 s and a step of 300 ms, frames start at 0, 300, 600 and 900. A frame at 1200 would
  // not be below totalMs, so there are four frames.
  const std::int64_t totalMs = static_cast<std::int64_t>(spec.Seconds * 1000 + 0.5);
  std::int64_t nextFrame = 0, nextSample = 0, frameIndex = 0;
  // The count is truncated: 0.5 s at 11025 Hz gives 5512 samples, not 5513.
  const std::int64_t totalSamples = static_cast<std::int64_t>(spec.Seconds * spec.SoundRate);
  for (;;) {
    const bool frameDue = video && nextFrame < totalMs;
    const bool soundDue = audio && nextSample < totalSamples;
    if (!frameDue && !soundDue) break;
    // The two start times are compared by cross-multiplying, frame ms × rate against samples ×
    // 1000, to avoid division. Ties go to the frame. For example, the frame at 200 ms and 22050 Hz
    // waits until nextSample reaches 4410.
    const bool frameFirst = frameDue && (!soundDue || nextFrame * spec.SoundRate <= nextSample * 1000);
    if (frameFirst) {
      // The packet is reused. av_interleaved_write_frame takes its data and leaves it blank, so
      // each pass allocates fresh data.
      av_new_packet(packet, 3 * spec.Width * spec.Height);
      // Frame k is filled with grey 10·k mod 256; frame 3 is 30.
      std::fill(packet->data, packet->data + packet->size, static_cast<std::uint8_t>(10 * frameIndex % 256));
      packet->stream_index = video->index;
      packet->pts = packet->dts = nextFrame;
      packet->duration = stepMs;
      packet->flags |= AV_PKT_FLAG_KEY;
      // The muxer may change the stream's time base while writing the header, so the millisecond
      // pts is rescaled to whatever base the stream holds now.
      av_packet_rescale_ts(packet, AVRational{1, 1000}, video->time_base);
      nextFrame += stepMs;
      ++frameIndex;
    } else {
      // Sound goes in packets of up to 1024 samples; the last packet holds what is left.
      const int count = static_cast<int>(std::min<std::int64_t>(1024, totalSamples - nextSample));
      av_new_packet(packet, count * 2 * spec.Channels);
      auto* samples = reinterpret_cast<std::int16_t*>(packet->data);
      // A sawtooth from −10000 to 9800 that repeats every 100 samples. All channels of one sample
      // get the same value because of i / Channels.
      for (int i = 0; i < count * spec.Channels; ++i) samples[i] = static_cast<std::int16_t>(((nextSample + i / spec.Channels) % 100) * 200 - 10000);
      packet->stream_index = audio->index;
      packet->pts = packet->dts = nextSample;
      packet->duration = count;
      packet->flags |= AV_PKT_FLAG_KEY;
      av_packet_rescale_ts(packet, AVRational{1, spec.SoundRate}, audio->time_base);
      nextSample += count;
    }
    // A failed write ends the loop, but the trailer is still written and the function still
    // returns true.
    if (av_interleaved_write_frame(format, packet) < 0) break;
  }
  av_packet_free(&packet);
  av_write_trailer(format);
  avio_closep(&format->pb);
  avformat_free_context(format);
  return true;
}
