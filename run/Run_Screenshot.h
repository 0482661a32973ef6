#pragma once
// Screenshots: the drawing region written to a picture file.
#include <memory>
#include <string>

#include "platform/picture/Picture.h"

// A name ending in ".png" (any case) gets a PNG file with every pixel opaque; any other name a
// bitmap file. An empty name is a run-time error; a failed grab or write is silent.
void Screen_SaveSnapshot(const std::string& fname);
// Writes a grabbed picture to the file path by the same rule (the file name's extension
// decides; keep_alpha keeps the picture's alpha in a PNG); nothing for no picture, and a failed
// write is silent.
void Screen_SaveImage(const std::string& fname, const std::string& path,
                      std::unique_ptr<TPicture> shot, bool keep_alpha = false);
