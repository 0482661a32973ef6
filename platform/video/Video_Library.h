#pragma once
// FFmpeg's libraries, which decode videos: opened the first time a video is, since few games
// show one (and they bring many libraries of their own).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

#include "platform/sharedlib/SharedLib.h"

#define VIDEO_STRING(x) #x
#define VIDEO_SONAME(name, major) "lib" #name ".so." VIDEO_STRING(major)

struct RAvFormat {
  CSharedLib lib{VIDEO_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR)};
  SHAREDLIB_FUNCTION(lib, avformat_open_input);
  SHAREDLIB_FUNCTION(lib, avformat_find_stream_info);
  SHAREDLIB_FUNCTION(lib, av_find_best_stream);
  SHAREDLIB_FUNCTION(lib, av_read_frame);
  SHAREDLIB_FUNCTION(lib, av_seek_frame);
  SHAREDLIB_FUNCTION(lib, avformat_close_input);
};

struct RAvCodec {
  CSharedLib lib{VIDEO_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR)};
  SHAREDLIB_FUNCTION(lib, avcodec_alloc_context3);
  SHAREDLIB_FUNCTION(lib, avcodec_parameters_to_context);
  SHAREDLIB_FUNCTION(lib, avcodec_open2);
  SHAREDLIB_FUNCTION(lib, avcodec_send_packet);
  SHAREDLIB_FUNCTION(lib, avcodec_receive_frame);
  SHAREDLIB_FUNCTION(lib, avcodec_flush_buffers);
  SHAREDLIB_FUNCTION(lib, avcodec_free_context);
  SHAREDLIB_FUNCTION(lib, av_packet_alloc);
  SHAREDLIB_FUNCTION(lib, av_packet_free);
  SHAREDLIB_FUNCTION(lib, av_packet_unref);
};

struct RAvUtil {
  CSharedLib lib{VIDEO_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR)};
  SHAREDLIB_FUNCTION(lib, av_frame_alloc);
  SHAREDLIB_FUNCTION(lib, av_frame_free);
  SHAREDLIB_FUNCTION(lib, av_frame_unref);
  SHAREDLIB_FUNCTION(lib, av_frame_move_ref);
  SHAREDLIB_FUNCTION(lib, av_dict_set);
  SHAREDLIB_FUNCTION(lib, av_dict_free);
  SHAREDLIB_FUNCTION(lib, av_log_set_level);
  SHAREDLIB_FUNCTION(lib, av_rescale_q);
};

struct RSwScale {
  CSharedLib lib{VIDEO_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR)};
  SHAREDLIB_FUNCTION(lib, sws_getCachedContext);
  SHAREDLIB_FUNCTION(lib, sws_scale);
  SHAREDLIB_FUNCTION(lib, sws_freeContext);
};

struct RSwResample {
  CSharedLib lib{VIDEO_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR)};
  SHAREDLIB_FUNCTION(lib, swr_alloc_set_opts2);
  SHAREDLIB_FUNCTION(lib, swr_init);
  SHAREDLIB_FUNCTION(lib, swr_convert);
  SHAREDLIB_FUNCTION(lib, swr_free);
};

struct RAv {
  const RAvFormat* format;
  const RAvCodec* codec;
  const RAvUtil* util;
  const RSwScale* scale;
  const RSwResample* resample;
};

// All of them, opened on the first call; nullptr when one is missing.
const RAv* Video_Av();

// One stream of a file opened for decoding: its demuxer and its decoder. Every name is read as a
// local file (no other protocol is let in).
class TAvInput {
 public:
  TAvInput() = default;
  ~TAvInput();
  TAvInput(const TAvInput&) = delete;
  TAvInput& operator=(const TAvInput&) = delete;

  // The best stream of that type with its decoder; false when the file has none it can decode.
  bool Open(const std::string& file, AVMediaType type);
  // The next decoded frame of the stream into frame; false at the end (or on an error).
  bool Next(AVFrame* frame);
  // Back to the last key frame at or before ms.
  void Seek(int64_t ms);
  // Milliseconds from the stream's start of a frame it decoded.
  int64_t FrameMs(const AVFrame* frame) const;
  // The file's length in milliseconds (0 unknown).
  int64_t LengthMs() const;

  const RAv* av = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;

 private:
  AVPacket* packet_ = nullptr;
  bool drained_ = false;  // the demuxer ended: the decoder is being emptied
};
