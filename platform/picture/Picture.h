#pragma once
// Decoding picture files into 32-bit pixels, and the BMP form kept inside streams.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One decoded picture: pixels 0xAARRGGBB, rows from top to bottom, no padding.
struct TPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Decodes BMP, ICO, JPEG, PNG, GIF, Windows and enhanced metafiles (WMF, EMF), X pixmaps and the
// picture packs' formats (Targa, TIFF, PCX, PBM/PGM/PPM, IFF, QOI, WebP, xv thumbnails, SVG),
// recognised by content. A GIF yields every frame composed in order; other formats yield one
// picture. False when the data is not a picture we can decode. Alpha is the file's own (PNG alpha
// or transparent colour, GIF transparency, icon masks, an X pixmap's colour "None"); a BMP
// without an alpha bit field, or a picture-pack file, whose alpha bytes are all 0 had none and is
// made opaque.
bool Picture_Decode(const uint8_t* data, size_t size, std::vector<TPicture>& frames);
bool Picture_LoadFile(const std::string& filename, std::vector<TPicture>& frames);

// The BMP file form used by bitmap sub-streams: decoding any BMP, encoding 32 bits per pixel.
bool Picture_DecodeBMP(const uint8_t* data, size_t size, TPicture& picture);
std::vector<uint8_t> Picture_EncodeBMP(const TPicture& picture);

// The bounds of what one load decodes. A picture whose width or height passes Picture_MaxSide,
// or whose frames and the canvases they are decoded on would together pass Picture_MaxPixels, is
// refused before any of them is made, as an unreadable one.
// The largest side: the largest texture the device takes, which the graphics device sets when it
// starts; 0 (as when it stops) restores kPictureDefaultSide, for when no device is up.
constexpr int kPictureDefaultSide = 16384;
void Picture_SetMaxSide(int side);
int Picture_MaxSide();
// The most pixels one load holds at once, all frames and canvases together: 2^26 (256 MiB), or
// with less memory a sixteenth of the memory limit in pixels (their 4 bytes a quarter of it; a
// sprite keeps about three more copies).
uint64_t Picture_MaxPixels();
// Whether one w x h picture is within both bounds.
bool Picture_SizeAllowed(int64_t width, int64_t height);

// A picture whose alpha bytes are all 0 is made fully opaque (it had no alpha channel).
void Picture_TestAlpha(TPicture& picture);
