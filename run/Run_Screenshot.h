#pragma once
// Screenshots: the drawing region written to a picture file.
#include <string>

// A name ending in ".png" (any case) gets a PNG file with every pixel opaque; any other name a
// bitmap file. An empty name is a run-time error; a failed grab or write is silent.
void Screen_SaveSnapshot(const std::string& fname);
