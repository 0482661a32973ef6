/*
 * Loads FFmpeg's five libraries once per process and drives one stream of a local file through
 * them. Open sets up demuxer, decoder and packet; Next then feeds packets to the decoder until a
 * frame comes out, and Seek restarts that flow from another place. The remaining methods use the
 * pointers Open has set without checking them, so they need an Open that returned true. Seek and
 * FrameMs both count from the stream's start_time, which keeps their times comparable.
 */
#include "platform/video/Video_Library.h"

#include <filesystem>

const RAv* Video_Av() {
  static const RAv* av = []() -> const RAv* {
    static RAv all{SharedLib_Load<RAvFormat>(), SharedLib_Load<RAvCodec>(),
                   SharedLib_Load<RAvUtil>(), SharedLib_Load<RSwScale>(),
                   SharedLib_Load<RSwResample>()};
    if (!all.format || !all.codec || !all.util || !all.scale || !all.resample) return nullptr;
    all.util->av_log_set_level(AV_LOG_QUIET);
    return &all;
  }();
  return av;
}

TAvInput::~TAvInput() {
  // With av null nothing was allocated; after an Open that failed halfway, FFmpeg's free functions
  // accept the pointers that are still null.
  if (!av) return;
  av->codec->av_packet_free(&packet_);
  av->codec->avcodec_free_context(&codec);
  av->format->avformat_close_input(&format);
}

bool TAvInput::Open(const std::string& file, AVMediaType type) {
  av = Video_Av();
  if (!av) return false;
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(file, error);
  if (error) return false;
  AVDictionary* options = nullptr;
  av->util->av_dict_set(&options, "protocol_whitelist", "file", 0);
  const std::string url = "file:" + path.string();
  const int opened = av->format->avformat_open_input(&format, url.c_str(), nullptr, &options);
  av->util->av_dict_free(&options);
  if (opened < 0) return false;
  if (av->format->avformat_find_stream_info(format, nullptr) < 0) return false;
  const AVCodec* decoder = nullptr;
  const int index = av->format->av_find_best_stream(format, type, -1, -1, &decoder, 0);
  if (index < 0 || !decoder) return false;
  stream = format->streams[index];
  codec = av->codec->avcodec_alloc_context3(decoder);
  packet_ = av->codec->av_packet_alloc();
  if (!codec || !packet_ || av->codec->avcodec_parameters_to_context(codec, stream->codecpar) < 0)
    return false;
  codec->thread_count = 1;  // decoding stays on the thread that asks
  return av->codec->avcodec_open2(codec, decoder, nullptr) >= 0;
}

bool TAvInput::Next(AVFrame* frame) {
  for (;;) {
    const int got = av->codec->avcodec_receive_frame(codec, frame);
    if (got == 0) return true;
    // EAGAIN means the decoder wants another packet; any other code, or EAGAIN after draining,
    // ends the stream.
    if (got != AVERROR(EAGAIN) || drained_) return false;
    if (av->format->av_read_frame(format, packet_) < 0) {
      drained_ = true;
      // A null packet makes the decoder give out the frames it still holds, which the loop goes on
      // to receive.
      av->codec->avcodec_send_packet(codec, nullptr);
      continue;
    }
    if (packet_->stream_index == stream->index) av->codec->avcodec_send_packet(codec, packet_);
    av->codec->av_packet_unref(packet_);
  }
}

namespace {
constexpr AVRational kMs{1, 1000};
}

void TAvInput::Seek(int64_t ms) {
  // At a time base of 1/90000, 2000 ms is 180000 ticks; a start_time of 9000 makes it 189000.
  int64_t at = av->util->av_rescale_q(ms, kMs, stream->time_base);
  if (stream->start_time != AV_NOPTS_VALUE) at += stream->start_time;
  av->format->av_seek_frame(format, stream->index, at, AVSEEK_FLAG_BACKWARD);
  // Drops frames from before the jump and lets a drained decoder take packets again.
  av->codec->avcodec_flush_buffers(codec);
  drained_ = false;
}

int64_t TAvInput::FrameMs(const AVFrame* frame) const {
  int64_t pts = frame->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) pts = frame->pts;
  if (pts == AV_NOPTS_VALUE) return 0;
  if (stream->start_time != AV_NOPTS_VALUE) pts -= stream->start_time;
  return av->util->av_rescale_q(pts, stream->time_base, kMs);
}

int64_t TAvInput::LengthMs() const {
  if (format->duration > 0) return format->duration / (AV_TIME_BASE / 1000);
  if (stream->duration > 0) return av->util->av_rescale_q(stream->duration, stream->time_base, kMs);
  return 0;
}
