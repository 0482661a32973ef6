// The buffer objects the batches stream through.
#include <algorithm>

#include "platform/d3d8/D3D8_Internal.h"

namespace {

constexpr size_t kAlign = 64;

}  // namespace

void GLStreamBuffer::Free() {
  if (s_name) GLFn.DeleteBuffers(1, &s_name);
  s_name = 0;
  s_capacity = s_used = 0;
}

size_t GLStreamBuffer::Put(const void* data, size_t bytes) {
  if (!s_name) GLFn.GenBuffers(1, &s_name);
  GLFn.BindBuffer(s_target, s_name);
  if (bytes > s_capacity) {
    s_capacity = std::max(s_first_room, bytes);
    GLFn.BufferData(s_target, static_cast<GLsizeiptr>(s_capacity), nullptr, GL_STREAM_DRAW);
    s_used = 0;
  } else if (s_used + bytes > s_capacity) {
    s_used = 0;  // what lies there was drawn frames ago (OpenGL waits for it if it was not)
  }
  const size_t at = s_used;
  GLFn.BufferSubData(s_target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
  s_used = (at + bytes + kAlign - 1) / kAlign * kAlign;
  return at;
}
