// Textures, surfaces and vertex buffers of the device, and copying rectangles between them.
#include <algorithm>
#include <cstring>

#include "platform/d3d8/D3D8_Internal.h"

// ---- surfaces ----

GLSurface::GLSurface(GLDevice* device, TSurfaceKind kind, uint32_t w, uint32_t h, uint32_t format)
    : s_device(device),
      s_kind(kind),
      s_width(w),
      s_height(h),
      s_format(format),
      s_stored_width(w),
      s_stored_height(h) {
  if (kind == TSurfaceKind::Image) s_memory.assign(size_t{w} * h * 4, 0);
}

GLSurface::~GLSurface() {
  if (s_fbo || s_renderbuffer || s_texture) {
    s_device->MakeCurrent();
    if (s_fbo) GLFn.DeleteFramebuffers(1, &s_fbo);
    if (s_renderbuffer) GLFn.DeleteRenderbuffers(1, &s_renderbuffer);
    if (s_texture) glDeleteTextures(1, &s_texture);
  }
  if (s_holds_device) s_device->Release();
}

uint32_t GLSurface::AddRef() {
  return s_owner ? s_owner->AddRef() : TRefCounted<TD3DSurface>::AddRef();
}

uint32_t GLSurface::Release() {
  return s_owner ? s_owner->Release() : TRefCounted<TD3DSurface>::Release();
}

TD3DResult GLSurface::GetDesc(TD3DSurfaceDesc& desc) {
  uint32_t usage = s_kind == TSurfaceKind::DepthStencil ? kUsage_DepthStencil
                   : s_kind == TSurfaceKind::BackBuffer ? kUsage_RenderTarget
                   : s_owner                            ? s_owner->t_usage
                                                        : 0;
  uint32_t pool = s_kind == TSurfaceKind::Image ? kPool_SystemMem
                  : s_owner                     ? s_owner->t_pool
                                                : kPool_Default;
  desc = {s_format, usage, pool, s_width, s_height};
  return kD3D_Ok;
}

TD3DResult GLSurface::LockRect(TD3DLockedRect& locked, const TD3DRect* rect, uint32_t flags) {
  if (s_owner) return s_owner->LockRect(0, locked, rect, flags);
  if (s_kind != TSurfaceKind::Image) return kD3D_InvalidCall;
  TD3DRect r =
      rect ? *rect : TD3DRect{0, 0, static_cast<int32_t>(s_width), static_cast<int32_t>(s_height)};
  locked.pitch = static_cast<int32_t>(s_width * 4);
  locked.bits = s_memory.data() + (size_t{static_cast<uint32_t>(r.top)} * s_width + r.left) * 4;
  return kD3D_Ok;
}

TD3DResult GLSurface::UnlockRect() { return s_owner ? s_owner->UnlockRect(0) : kD3D_Ok; }

GLuint GLSurface::ReadFramebuffer() {
  if (s_fbo) return s_fbo;
  GLFn.GenFramebuffers(1, &s_fbo);
  GLFn.BindFramebuffer(GL_FRAMEBUFFER, s_fbo);
  AttachColour();
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  return s_fbo;
}

void GLSurface::AttachColour() {
  GLuint texture = s_owner ? s_owner->t_name : s_texture;
  GLFn.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                               texture ? 0 : s_renderbuffer);
  if (texture || !s_renderbuffer)
    GLFn.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

void GLSurface::Store(uint32_t w, uint32_t h) {
  s_stored_width = w;
  s_stored_height = h;
  if (s_kind == TSurfaceKind::BackBuffer && s_samples == 0) {
    // Unsized, with blue-green-red-alpha bytes: the driver keeps that byte order, which is a
    // software rasterizer's own (a sized format is stored red first).
    glGenTextures(1, &s_texture);
    glBindTexture(GL_TEXTURE_2D, s_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    return;
  }
  GLenum format = s_kind == TSurfaceKind::BackBuffer ? GL_RGBA8
                  : s_format == kFmt_D16             ? GL_DEPTH_COMPONENT16
                                                     : GL_DEPTH24_STENCIL8;
  GLFn.GenRenderbuffers(1, &s_renderbuffer);
  GLFn.BindRenderbuffer(GL_RENDERBUFFER, s_renderbuffer);
  if (s_samples > 0)
    GLFn.RenderbufferStorageMultisample(GL_RENDERBUFFER, s_samples, format, w, h);
  else
    GLFn.RenderbufferStorage(GL_RENDERBUFFER, format, w, h);
  GLFn.BindRenderbuffer(GL_RENDERBUFFER, 0);
}

// ---- textures ----

GLTexture::GLTexture(GLDevice* device, uint32_t w, uint32_t h, uint32_t usage, uint32_t pool)
    : t_device(device),
      t_width(w),
      t_height(h),
      t_usage(usage),
      t_pool(pool),
      t_level(device, TSurfaceKind::TextureLevel, w, h, kFmt_A8R8G8B8) {
  t_level.s_owner = this;
  device->AddRef();
}

GLTexture::~GLTexture() {
  t_device->MakeCurrent();
  t_level.s_owner = nullptr;  // the level dies with the texture, not by its own count
  if (t_level.s_fbo) GLFn.DeleteFramebuffers(1, &t_level.s_fbo);
  t_level.s_fbo = 0;
  if (t_name) glDeleteTextures(1, &t_name);
  t_device->Release();
}

TD3DResult GLTexture::GetLevelDesc(uint32_t level, TD3DSurfaceDesc& desc) {
  if (level != 0) return kD3D_InvalidCall;
  return t_level.GetDesc(desc);
}

TD3DResult GLTexture::GetSurfaceLevel(uint32_t level, TD3DSurface** surface) {
  if (level != 0) return kD3D_InvalidCall;
  AddRef();
  *surface = &t_level;
  return kD3D_Ok;
}

TD3DResult GLTexture::LockRect(uint32_t level, TD3DLockedRect& locked, const TD3DRect* rect,
                               uint32_t flags) {
  if (level != 0 || t_locked) return kD3D_InvalidCall;
  TD3DRect r =
      rect ? *rect : TD3DRect{0, 0, static_cast<int32_t>(t_width), static_cast<int32_t>(t_height)};
  if (r.left < 0 || r.top < 0 || r.right > static_cast<int32_t>(t_width) ||
      r.bottom > static_cast<int32_t>(t_height) || r.right <= r.left || r.bottom <= r.top)
    return kD3D_InvalidCall;
  t_device->Flush();
  t_device->MakeCurrent();
  int w = r.right - r.left, h = r.bottom - r.top;
  t_lock_bits.assign(size_t(w) * h * 4, 0);
  if (!(flags & kLock_Discard)) {
    std::vector<uint8_t> whole(size_t{t_width} * t_height * 4);
    glBindTexture(GL_TEXTURE_2D, t_name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, whole.data());
    for (int y = 0; y < h; y++)
      std::memcpy(&t_lock_bits[size_t(y) * w * 4],
                  &whole[(size_t(r.top + y) * t_width + r.left) * 4], size_t(w) * 4);
  }
  t_lock_rect = r;
  t_lock_flags = flags;
  t_locked = true;
  locked.pitch = w * 4;
  locked.bits = t_lock_bits.data();
  return kD3D_Ok;
}

TD3DResult GLTexture::UnlockRect(uint32_t level) {
  if (level != 0 || !t_locked) return kD3D_InvalidCall;
  t_locked = false;
  if (!(t_lock_flags & kLock_ReadOnly)) {
    t_device->Written();
    t_device->MakeCurrent();
    const TD3DRect& r = t_lock_rect;
    glBindTexture(GL_TEXTURE_2D, t_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, GL_BGRA,
                    GL_UNSIGNED_BYTE, t_lock_bits.data());
  }
  t_lock_bits.clear();
  t_lock_bits.shrink_to_fit();
  return kD3D_Ok;
}

uint32_t GLTexture::SetPriority(uint32_t priority) {
  std::swap(priority, t_priority);
  return priority;
}

TD3DResult GLVertexBuffer::Lock(uint32_t offset, uint32_t, uint8_t** data, uint32_t) {
  if (offset > v_data.size()) return kD3D_InvalidCall;
  *data = v_data.data() + offset;
  return kD3D_Ok;
}

TD3DResult GLDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                   uint32_t format, uint32_t pool, TD3DTexture** texture) {
  *texture = nullptr;
  if (width == 0 || height == 0 || levels > 1 ||
      (format != kFmt_A8R8G8B8 && format != kFmt_X8R8G8B8))
    return kD3D_InvalidCall;
  if (width > static_cast<uint32_t>(d_max_texture) || height > static_cast<uint32_t>(d_max_texture))
    return kD3D_OutOfVideoMemory;
  MakeCurrent();
  GL_ClearErrors();
  Written();  // a new texture may be made where a freed target was
  auto* t = new GLTexture(this, width, height, usage, pool);
  glGenTextures(1, &t->t_name);
  glBindTexture(GL_TEXTURE_2D, t->t_name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  std::vector<uint8_t> clear(size_t{width} * height * 4, 0);  // transparent black
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // Unsized, so that the driver keeps the blue-green-red-alpha order it is given.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
               clear.data());
  if (glGetError() != GL_NO_ERROR) {
    t->Release();
    return kD3D_OutOfVideoMemory;
  }
  *texture = t;
  return kD3D_Ok;
}

TD3DResult GLDevice::CreateVertexBuffer(uint32_t length, uint32_t, uint32_t, uint32_t,
                                        TD3DVertexBuffer** buffer) {
  *buffer = length ? new GLVertexBuffer(length) : nullptr;
  return length ? kD3D_Ok : kD3D_InvalidCall;
}

TD3DResult GLDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                               uint32_t multisample, TD3DSurface** surface) {
  *surface = nullptr;
  if ((format != kFmt_D24S8 && format != kFmt_D16) || format == D3D8_Seams().refused_depth_format)
    return kD3D_NotAvailable;
  if (width == 0 || height == 0) return kD3D_InvalidCall;
  MakeCurrent();
  GL_ClearErrors();
  Written();
  auto* s = new GLSurface(this, TSurfaceKind::DepthStencil, width, height, format);
  s->s_holds_device = true;
  AddRef();
  if (multisample >= 2) s->s_samples = multisample;
  s->Store(width, height);
  if (glGetError() != GL_NO_ERROR) {
    s->Release();
    return kD3D_OutOfVideoMemory;
  }
  *surface = s;
  return kD3D_Ok;
}

TD3DResult GLDevice::CreateImageSurface(uint32_t width, uint32_t height, uint32_t format,
                                        TD3DSurface** surface) {
  *surface = nullptr;
  if (width == 0 || height == 0) return kD3D_InvalidCall;
  if (format != kFmt_A8R8G8B8 && format != kFmt_X8R8G8B8) return kD3D_NotAvailable;
  auto* s = new GLSurface(this, TSurfaceKind::Image, width, height, format);
  s->s_holds_device = true;
  AddRef();
  *surface = s;
  return kD3D_Ok;
}

// ---- copying ----

TD3DResult GLDevice::CopyRects(TD3DSurface* source, const TD3DRect* rects, uint32_t count,
                               TD3DSurface* dest, const TD3DPoint* points) {
  auto* src = static_cast<GLSurface*>(source);
  auto* dst = static_cast<GLSurface*>(dest);
  if (!src || !dst || src->s_kind == TSurfaceKind::DepthStencil ||
      dst->s_kind == TSurfaceKind::DepthStencil)
    return kD3D_InvalidCall;
  bool src_image = src->s_kind == TSurfaceKind::Image,
       dst_image = dst->s_kind == TSurfaceKind::Image;
  if (src_image && dst->s_kind == TSurfaceKind::BackBuffer) return kD3D_InvalidCall;
  Flush();
  MakeCurrent();
  GL_ClearErrors();
  Written();
  TD3DRect whole{0, 0, static_cast<int32_t>(src->s_width), static_cast<int32_t>(src->s_height)};
  TD3DPoint origin{0, 0};
  if (!rects || count == 0) {
    rects = &whole;
    points = &origin;
    count = 1;
  }
  GLuint read = 0;
  if (!src_image) read = src == d_back ? ReadableBackBuffer() : src->ReadFramebuffer();
  for (uint32_t i = 0; i < count; i++) {
    TD3DRect r = rects[i];
    TD3DPoint p = points ? points[i] : TD3DPoint{r.left, r.top};
    r.right = std::min({r.right, whole.right, r.left + static_cast<int32_t>(dst->s_width) - p.x});
    r.bottom =
        std::min({r.bottom, whole.bottom, r.top + static_cast<int32_t>(dst->s_height) - p.y});
    if (r.left < 0 || r.top < 0 || p.x < 0 || p.y < 0) return kD3D_InvalidCall;
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) continue;
    Cover(src, r);
    Cover(dst, {p.x, p.y, p.x + w, p.y + h});
    if (src_image && dst_image) {
      for (int y = 0; y < h; y++)
        std::memcpy(&dst->s_memory[(size_t(p.y + y) * dst->s_width + p.x) * 4],
                    &src->s_memory[(size_t(r.top + y) * src->s_width + r.left) * 4], size_t(w) * 4);
    } else if (src_image) {
      glBindTexture(GL_TEXTURE_2D, dst->s_owner->t_name);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, src->s_width);
      glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, w, h, GL_BGRA, GL_UNSIGNED_BYTE,
                      &src->s_memory[(size_t(r.top) * src->s_width + r.left) * 4]);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else if (dst_image) {
      GLFn.BindFramebuffer(GL_READ_FRAMEBUFFER, read);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glPixelStorei(GL_PACK_ROW_LENGTH, dst->s_width);
      glReadPixels(r.left, r.top, w, h, GL_BGRA, GL_UNSIGNED_BYTE,
                   &dst->s_memory[(size_t(p.y) * dst->s_width + p.x) * 4]);
      glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    } else if (src == dst && dst->s_owner) {
      // A blit within one framebuffer whose rectangles overlap is undefined: the pixels go
      // through memory, so that the copy takes them as they were before it.
      std::vector<uint8_t> pixels(size_t(w) * h * 4);
      GLFn.BindFramebuffer(GL_READ_FRAMEBUFFER, read);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(r.left, r.top, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
      glBindTexture(GL_TEXTURE_2D, dst->s_owner->t_name);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    } else {
      GLuint draw = dst->ReadFramebuffer();
      GLFn.BindFramebuffer(GL_READ_FRAMEBUFFER, read);
      GLFn.BindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
      GLFn.BlitFramebuffer(r.left, r.top, r.right, r.bottom, p.x, p.y, p.x + w, p.y + h,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
  }
  d_target_dirty = true;
  return glGetError() == GL_NO_ERROR ? kD3D_Ok : kD3D_InvalidCall;
}
