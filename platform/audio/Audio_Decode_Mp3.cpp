/*
 * Decodes a complete MP3 held in memory through libmpg123's feed interface. All bytes are fed at
 * once, then read back block by block as interleaved floats, which are finally split into planar
 * channels.
 */
#include <mpg123.h>

#include <memory>

#include "platform/audio/Audio_Decode_Internal.h"

bool Audio_DecodeMp3(const uint8_t* data, size_t size, TAudioSamples& out) {
  // The static runs the library's initialisation once and remembers its result for later calls.
  static const bool initialised = mpg123_init() == MPG123_OK;
  if (!initialised) return false;
  std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> mh(mpg123_new(nullptr, nullptr),
                                                              mpg123_delete);
  if (!mh) return false;
  mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0.0);
  if (mpg123_open_feed(mh.get()) != MPG123_OK || mpg123_feed(mh.get(), data, size) != MPG123_OK)
    return false;
  long rate = 0;
  int channels = 0, encoding = 0;
  std::vector<float> frames;
  std::vector<unsigned char> block(1 << 16);
  for (;;) {
    size_t done = 0;
    int r = mpg123_read(mh.get(), block.data(), block.size(), &done);
    // Reported before the first samples, so rate and channels are known by the time data is
    // stored.
    if (r == MPG123_NEW_FORMAT) {
      mpg123_getformat(mh.get(), &rate, &channels, &encoding);
      if (encoding != MPG123_ENC_FLOAT_32 || channels < 1) return false;
      continue;
    }
    if (done > 0 && channels > 0) {
      const auto* f = reinterpret_cast<const float*>(block.data());
      // done counts bytes: 4608 bytes are 1152 floats, or 576 stereo frames.
      frames.insert(frames.end(), f, f + done / sizeof(float));
    }
    // Nothing more will be fed, so a request for more input means the end of the file.
    if (r == MPG123_NEED_MORE || r == MPG123_DONE) break;
    if (r != MPG123_OK) return false;
  }
  if (channels < 1 || rate <= 0 || frames.empty()) return false;
  out.rate = static_cast<int32_t>(rate);
  Audio_Deinterleave(frames.data(), frames.size() / channels, channels, out);
  return true;
}
