/*
 * Encodes 32-bit pixels as a PNG in memory and passes the finished bytes to the file writer. The
 * signature and header come first, then the rows are converted in blocks and streamed through zlib
 * into IDAT, whose length and CRC can be filled in only once the compressed size is known. An
 * empty vector signals failure, which the saving function turns into false.
 */
#include "runner/foundation/BM32_PNG.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <zlib.h>

#include "platform/filename/FileWrite.h"

namespace {

void PutBE32(uint8_t* p, uint32_t v) {
  p[0] = v >> 24;
  p[1] = (v >> 16) & 0xFF;
  p[2] = (v >> 8) & 0xFF;
  p[3] = v & 0xFF;
}

// Appends a chunk: length, type, data and the CRC-32 of type and data.
void PutChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t len) {
  // The 12 extra bytes are length, type and CRC, four each. The pointer is taken after the resize
  // because growing can move the buffer.
  const size_t at = out.size();
  out.resize(at + 12 + len);
  uint8_t* p = out.data() + at;
  PutBE32(p, static_cast<uint32_t>(len));
  std::memcpy(p + 4, type, 4);
  // IEND passes a null pointer with length 0, which must not reach memcpy.
  if (len) std::memcpy(p + 8, data, len);
  PutBE32(p + 8 + len, static_cast<uint32_t>(crc32(0, p + 4, static_cast<uInt>(len + 4))));
}

}  // namespace

std::vector<uint8_t> BM32_PNG_Encode(const TColor32* pixels, int w, int h) {
  std::vector<uint8_t> out;
  if (pixels == nullptr || w <= 0 || h <= 0) return out;
  // Each row has one filter byte in front of its pixels, so a width of 2 takes 9 bytes.
  const size_t rowbytes = static_cast<size_t>(w) * 4 + 1;
  const uint64_t rawsize = static_cast<uint64_t>(rowbytes) * static_cast<uint64_t>(h);
  // These limits keep the chunk length below 2^31 and the zlib casts to uInt lossless. The raw
  // size is tested first so that it fits uLong for compressBound.
  if (rawsize > 0x7FFFFFFFu || compressBound(static_cast<uLong>(rawsize)) > 0x7FFFFFFFu - 64)
    return out;

  static const uint8_t signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  out.reserve(compressBound(static_cast<uLong>(rawsize)) + 64);  // address space only
  out.assign(signature, signature + 8);
  uint8_t ihdr[13];
  PutBE32(ihdr, static_cast<uint32_t>(w));
  PutBE32(ihdr + 4, static_cast<uint32_t>(h));
  ihdr[8] = 8;   // bit depth
  ihdr[9] = 6;   // truecolour with alpha
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // adaptive filtering (every row: none)
  ihdr[12] = 0;  // no interlace
  PutChunk(out, "IHDR", ihdr, sizeof ihdr);

  // IDAT: the rows go through deflate a block at a time, so only the output is ever large.
  const size_t idat = out.size();
  // Room for the length, written after compression, and the type.
  out.resize(idat + 8);
  std::memcpy(out.data() + idat + 4, "IDAT", 4);
  z_stream zs{};
  if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) return {};
  // As many whole rows as fit in 64 KB, but at least one: width 100 has 401 bytes a row and gives
  // 163 rows.
  const int block = static_cast<int>(std::max<size_t>(1, 65536 / rowbytes));
  std::vector<uint8_t> rows(rowbytes * block);
  uint8_t buf[65536];
  int status = Z_OK;
  for (int y0 = 0; y0 < h && status == Z_OK; y0 += block) {
    const int n = std::min(block, h - y0);
    for (int y = y0; y < y0 + n; ++y) {
      uint8_t* dst = rows.data() + rowbytes * (y - y0);
      *dst++ = 0;  // filter: none
      // Pixels are split by shifts into the byte order red, green, blue, alpha, whatever the byte
      // order of the machine.
      const TColor32* src = pixels + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x, dst += 4) {
        const uint32_t c = src[x];
        dst[0] = (c >> 16) & 0xFF;
        dst[1] = (c >> 8) & 0xFF;
        dst[2] = c & 0xFF;
        dst[3] = c >> 24;
      }
    }
    zs.next_in = rows.data();
    zs.avail_in = static_cast<uInt>(rowbytes * n);
    const int flush = y0 + n == h ? Z_FINISH : Z_NO_FLUSH;
    // A full output buffer may mean that more is waiting, so deflate is called again. For the last
    // block the loop runs until the status leaves Z_OK, normally with Z_STREAM_END.
    do {
      zs.next_out = buf;
      zs.avail_out = sizeof buf;
      status = deflate(&zs, flush);
      out.insert(out.end(), buf, buf + (sizeof buf - zs.avail_out));
    } while (status == Z_OK && (zs.avail_out == 0 || flush == Z_FINISH));
    if (status == Z_BUF_ERROR) status = Z_OK;  // no progress possible: the next block goes on
  }
  deflateEnd(&zs);
  // Any other status means the zlib stream is incomplete, so no partial picture is returned.
  if (status != Z_STREAM_END) return {};
  const size_t len = out.size() - idat - 8;
  PutBE32(out.data() + idat, static_cast<uint32_t>(len));
  // The CRC covers type and data but not the length, hence len + 4 bytes from idat + 4.
  const uint32_t crc =
      static_cast<uint32_t>(crc32(0, out.data() + idat + 4, static_cast<uInt>(len + 4)));
  out.resize(out.size() + 4);
  PutBE32(out.data() + out.size() - 4, crc);
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

bool BM32_PNG_SaveToFile(const std::string& fname, const TColor32* pixels, int w, int h) {
  const std::vector<uint8_t> data = BM32_PNG_Encode(pixels, w, h);
  if (data.empty()) return false;
  return File_WriteWhole(fname,
                         std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}
