#pragma once
// What sprites and backgrounds share when they take pictures in: the finishing steps of a loaded
// picture, and the body of their own files (".cvspr", ".cvbck").
#include <memory>
#include <string>

#include "runner/foundation/BM32_Effect.h"
#include "runner/foundation/Support_Stream.h"

inline constexpr int32_t Resource_FileMagic = 1234321;

// With removeback the colour of the bottom-left pixel becomes transparent and the transparent
// pixels take their neighbours' colours; smooth softens the edges of what is left.
inline void Resource_FinishPicture(TBitmap32* bm, bool removeback, bool smooth) {
  if (removeback) BM32_Remove_Background(bm, 0);
  if (smooth) BM32_Smooth_Edges(bm);
  if (removeback) BM32_Extend_Edge_Colors(bm);
}

// The file: Integer magic, then a compressed sub-stream, returned positioned at 0. nullptr when
// the file is missing or unreadable, has another magic (judged before the rest is read) or a bad
// sub-stream.
inline std::unique_ptr<CStream> Resource_ReadFileBody(const std::string& fname) {
  CStream file;
  if (!file.LoadHeadFromFile(fname, sizeof(int32_t))) return nullptr;
  try {
    if (file.ReadInteger() != Resource_FileMagic || !file.LoadFromFile(fname) ||
        file.ReadInteger() != Resource_FileMagic)
      return nullptr;
    return file.ReadStreamC();
  } catch (const EStreamError&) {
    return nullptr;
  }
}
