#pragma once
// The frames of an animated GIF as they are stored, for callers that compose them themselves.
#include <string>
#include <vector>

#include "platform/picture/Picture.h"

// GIF disposal methods.
enum : int {
  PICTURE_DISPOSAL_UNSPECIFIED = 0,
  PICTURE_DISPOSAL_NONE = 1,        // leave the frame in place
  PICTURE_DISPOSAL_BACKGROUND = 2,  // restore to the background
  PICTURE_DISPOSAL_PREVIOUS = 3,    // restore to what was there before
};

struct TPictureFrame {
  TPicture picture;  // the frame alone on the screen's size; alpha 0 where it draws nothing
  int disposal = PICTURE_DISPOSAL_UNSPECIFIED;
};

// False when the file is not a GIF we can decode (frames unchanged).
bool Picture_LoadGIFFrames(const std::string& filename, std::vector<TPictureFrame>& frames);
bool Picture_DecodeGIFFrames(const uint8_t* data, size_t size, std::vector<TPictureFrame>& frames);
