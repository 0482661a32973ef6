/*
 * Plays a file's pictures and sound against one clock. Play notes the start time and Advance works
 * out the position from the time elapsed; Playing, PositionMs, Picture and Stop all go through
 * Advance, so whichever asks first after the end finishes the play. Picture decodes forward or
 * seeks to the last picture due at that position, while the audio device plays the same range by
 * itself.
 */
#include "platform/video/Video.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/video/Video_Library.h"
#include "platform/video/Video_Sound.h"

namespace {
// A play this far past the picture shown goes there by the demuxer rather than decoding all
// the pictures between.
constexpr int64_t kJumpMs = 2000;
}  // namespace

TVideo::TVideo() = default;
TVideo::~TVideo() { Close(); }

bool TVideo::Open(const std::string& file) {
  Close();
  auto picture = std::make_unique<TAvInput>();
  // Failing here is not yet an error: a file with sound alone can still open through OpenSound.
  if (picture->Open(file, AVMEDIA_TYPE_VIDEO)) {
    const int64_t w = picture->codec->width, h = picture->codec->height;
    // Multiplied in 64 bits, so large sizes do not overflow, and checked before any member is set,
    // so a refused file leaves the video closed.
    if (w <= 0 || h <= 0 || uint64_t(w * h) > Picture_MaxPixels()) return false;
    v_width = int(w);
    v_height = int(h);
    const AVRational rate = picture->stream->avg_frame_rate.num > 0
                                ? picture->stream->avg_frame_rate
                                : picture->stream->r_frame_rate;
    // A rate of 30000/1001 gives about 29.97; if neither rate is usable, v_rate keeps its value.
    if (rate.num > 0 && rate.den > 0) v_rate = double(rate.num) / rate.den;
    v_length = picture->LengthMs();
    v_picture = std::move(picture);
    v_next = v_picture->av->util->av_frame_alloc();
    v_due = v_picture->av->util->av_frame_alloc();
  }
  v_open = OpenSound(file) || v_picture;
  return v_open;
}

bool TVideo::OpenSound(const std::string& file) {
  TAudioSource sound;
  TAudioDevice& device = Audio_Device();
  // The video library's source is tried first; otherwise the whole file is read into memory for
  // the audio device's own decoding.
  if (Video_Sound_Source(file, sound)) {
    v_segment = device.Segment_CreateSource(sound);
  } else {
    std::ifstream in(file, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>((std::istreambuf_iterator<char>(in)),
                                                              std::istreambuf_iterator<char>());
    const TAudioBytes shared{bytes, bytes->data(), bytes->size()};
    if (!in.is_open() || !Audio_Source_Create(shared, sound)) return false;
    v_segment = device.Segment_Create(shared);
  }
  // The longer of picture and sound counts: 2000 ms of pictures with 2.5 seconds of sound make
  // 2500.
  v_length = std::max(v_length, int64_t(sound.seconds * 1000));
  v_sample_rate = sound.format == TAudioFormat::Midi ? 0 : sound.rate;
  if (v_segment) v_path = device.Path_Create(TAudioPathKind::Stereo);
  return true;
}

void TVideo::Close() {
  if (!v_open) return;
  StopSound();
  if (v_segment) Audio_Device().Segment_Free(v_segment);
  if (v_path) Audio_Device().Path_Free(v_path);
  v_segment = v_path = 0;
  if (v_picture) {  // else the libraries may not even be loaded
    const RAv* av = v_picture->av;
    av->util->av_frame_free(&v_next);
    av->util->av_frame_free(&v_due);
    av->scale->sws_freeContext(v_scaler);
  }
  v_scaler = nullptr;
  v_picture.reset();
  v_open = v_playing = v_loop = v_has_next = false;
  v_width = v_height = 0;
  v_length = v_from = v_to = v_position = 0;
  v_rate = 25;
  v_sample_rate = 0;
  v_shown.reset();
  v_shown_ms = -1;
}

void TVideo::StartSound() {
  if (!v_segment || !v_path) return;
  Audio_Device().Segment_PlayRange(v_segment, v_path, v_loop, v_from, v_to < v_length ? v_to : 0);
}

void TVideo::StopSound() {
  if (v_segment) Audio_Device().Segment_Stop(v_segment);
}

void TVideo::Play(int64_t to_ms, bool loop) {
  if (!v_open) return;
  // Settles the position a running play has reached, which then becomes the start of this one.
  Stop();
  v_from = v_position;
  // An end at or before the start means the end of the file: from 3000, a to_ms of 2000 plays to
  // v_length.
  v_to = to_ms > v_from ? std::min(to_ms, v_length) : v_length;
  v_loop = loop;
  // Also keeps v_to above v_from, without which the remainder in Advance would divide by zero.
  if (v_from >= v_to) return;  // at its end: nothing to play
  v_started = TClock::now();
  v_playing = true;
  StartSound();
}

void TVideo::Stop() {
  // Advance must run while v_playing is still set; afterwards it would return the old v_position.
  v_position = Advance();
  v_playing = false;
  StopSound();
}

void TVideo::Seek(int64_t ms) {
  Stop();
  v_position = std::clamp<int64_t>(ms, 0, v_length);
}

int64_t TVideo::Advance() {
  if (!v_playing) return v_position;
  const int64_t elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - v_started).count();
  // Playing 1000 to 4000 in a loop, 7500 ms elapsed leave a remainder of 1500, so the position is
  // 2500.
  if (v_loop) return v_from + elapsed % (v_to - v_from);
  if (v_from + elapsed < v_to) return v_from + elapsed;
  v_playing = false;
  v_position = v_to;
  StopSound();
  return v_to;
}

bool TVideo::Playing() {
  Advance();
  return v_playing;
}

int64_t TVideo::PositionMs() { return Advance(); }

std::shared_ptr<const TPicture> TVideo::Picture() {
  if (!v_picture) return nullptr;
  const RAv& av = *v_picture->av;
  const int64_t at = Advance();
  // Before the first picture v_shown_ms is -1 and counts as 0: a first call at 1500 decodes
  // forward, one at 2500 seeks.
  if (v_shown_ms > at || at - std::max<int64_t>(v_shown_ms, 0) > kJumpMs) {  // a loop or a seek
    v_picture->Seek(at);
    v_has_next = false;
    // v_shown itself stays, so the old picture is returned until a new one has been decoded.
    v_shown_ms = -1;
  }
  bool due = false;
  int64_t due_ms = 0;
  for (;;) {
    // v_next holds one picture decoded ahead and keeps it between calls until its time comes.
    if (!v_has_next && v_picture->Next(v_next)) {
      v_has_next = true;
      v_next_ms = v_picture->FrameMs(v_next);
    }
    // The first picture shows until the play reaches the next.
    if (!v_has_next || (v_next_ms > at && (v_shown || due))) break;
    // Pictures passed over are dropped unconverted. With pictures at 0, 40, 80 and 120 and a
    // position of 100, the one at 80 ends up in v_due and 120 waits in v_next.
    av.util->av_frame_unref(v_due);
    av.util->av_frame_move_ref(v_due, v_next);
    due_ms = v_next_ms;
    due = true;
    v_has_next = false;
  }
  if (!due) return v_shown;
  // The scaler is reused while sizes and format stay the same and replaced when they change.
  v_scaler = av.scale->sws_getCachedContext(
      v_scaler, v_due->width, v_due->height, AVPixelFormat(v_due->format), v_width, v_height,
      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!v_scaler) return v_shown;
  // A new object each time, because a caller may still hold the last one and TUIImage notices a
  // change by the address.
  auto picture = std::make_shared<TPicture>();
  picture->width = v_width;
  picture->height = v_height;
  picture->pixels.resize(size_t(v_width) * size_t(v_height));
  uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(picture->pixels.data())};
  // Four bytes a pixel: BGRA in memory reads as 0xAARRGGBB words on a little-endian machine.
  const int strides[1] = {v_width * 4};
  av.scale->sws_scale(v_scaler, v_due->data, v_due->linesize, 0, v_due->height, planes, strides);
  v_shown = std::move(picture);
  v_shown_ms = due_ms;
  return v_shown;
}
