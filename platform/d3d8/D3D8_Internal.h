#pragma once
// The OpenGL objects behind the device's interfaces. Internal to the layer.
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3D8_GL.h"
#include "platform/d3d8/D3D8_Testing.h"

class GLDevice;
class GLTexture;

// Counts references; the object deletes itself at zero.
template <typename Base>
class TRefCounted : public Base {
 public:
  uint32_t AddRef() override { return ++r_count; }
  uint32_t Release() override {
    uint32_t left = --r_count;
    if (left == 0) delete this;
    return left;
  }

 private:
  uint32_t r_count = 1;
};

enum class TSurfaceKind { BackBuffer, TextureLevel, DepthStencil, Image };

class GLSurface : public TRefCounted<TD3DSurface> {
 public:
  GLSurface(GLDevice* device, TSurfaceKind kind, uint32_t w, uint32_t h, uint32_t format);
  ~GLSurface() override;
  // A texture's level shares the texture's life.
  uint32_t AddRef() override;
  uint32_t Release() override;
  TD3DResult GetDesc(TD3DSurfaceDesc& desc) override;
  TD3DResult LockRect(TD3DLockedRect& locked, const TD3DRect* rect, uint32_t flags) override;
  TD3DResult UnlockRect() override;

  // A framebuffer with this surface as its only colour attachment (colour surfaces only).
  GLuint ReadFramebuffer();
  // Attaches this colour surface to the bound framebuffer.
  void AttachColour();
  // Gives a back buffer, its resolve copy or a depth surface new OpenGL storage of w x h pixels
  // (the old one is left to the caller).
  void Store(uint32_t w, uint32_t h);

  GLDevice* s_device;
  TSurfaceKind s_kind;
  uint32_t s_width, s_height, s_format;
  // The pixels that OpenGL stores: the back buffer's, its resolve copy's and its depth's grow
  // with use from the top left (see GLDevice::Cover); the others' are the whole surface.
  uint32_t s_stored_width = 0, s_stored_height = 0;
  uint32_t s_samples = 0;
  GLuint s_renderbuffer = 0;      // depth surfaces and a multisampled back buffer
  GLuint s_texture = 0;           // a single-sample back buffer
  GLTexture* s_owner = nullptr;   // texture levels
  std::vector<uint8_t> s_memory;  // image surfaces: 4 bytes a pixel, rows from the top
  // Depth surfaces: clears made while the surface was not attached, the oldest first, sent
  // when a draw first tests depth against it.
  struct TPendingClear {
    TD3DRect rect;
    GLbitfield mask;
    float z;
    uint32_t stencil;
  };
  std::vector<TPendingClear> s_pending_clears;
  GLuint s_fbo = 0;
  bool s_holds_device = false;  // made for a caller: keeps the device alive
};

class GLTexture : public TRefCounted<TD3DTexture> {
 public:
  GLTexture(GLDevice* device, uint32_t w, uint32_t h, uint32_t usage, uint32_t pool);
  ~GLTexture() override;
  TD3DResult GetLevelDesc(uint32_t level, TD3DSurfaceDesc& desc) override;
  TD3DResult GetSurfaceLevel(uint32_t level, TD3DSurface** surface) override;
  TD3DResult LockRect(uint32_t level, TD3DLockedRect& locked, const TD3DRect* rect,
                      uint32_t flags) override;
  TD3DResult UnlockRect(uint32_t level) override;
  void PreLoad() override {}
  uint32_t SetPriority(uint32_t priority) override;

  GLDevice* t_device;
  GLuint t_name = 0;
  uint32_t t_width, t_height, t_usage, t_pool, t_priority = 0;
  GLSurface t_level;
  // Sampler parameters last given to OpenGL for this texture (0 = never).
  GLint t_min = 0, t_mag = 0, t_wrap_s = 0, t_wrap_t = 0;
  // An open lock: the rectangle and its pixels.
  TD3DRect t_lock_rect{};
  uint32_t t_lock_flags = 0;
  std::vector<uint8_t> t_lock_bits;
  bool t_locked = false;
};

class GLVertexBuffer : public TRefCounted<TD3DVertexBuffer> {
 public:
  explicit GLVertexBuffer(uint32_t length) : v_data(length) {}
  TD3DResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override;
  TD3DResult Unlock() override { return kD3D_Ok; }
  std::vector<uint8_t> v_data;
};

// A buffer object that takes each batch's data behind the last one and starts again at its
// front when full, keeping its storage (new storage costs a software rasterizer a clearing of
// it): the driver copies no client memory at each draw, and rarely finds the part written to
// still in use by a frame in flight (D3D8_Stream.cpp).
class GLStreamBuffer {
 public:
  // first_room: the storage made at the first batch, grown to the largest batch.
  GLStreamBuffer(GLenum target, size_t first_room) : s_target(target), s_first_room(first_room) {}
  void Free();
  // Binds the buffer and copies the bytes into it: the offset where they landed.
  size_t Put(const void* data, size_t bytes);
  // An offset into the bound buffer as OpenGL's array calls take it, in place of a pointer.
  static const void* At(size_t offset) { return reinterpret_cast<const void*>(offset); }
  void Unbind() { GLFn.BindBuffer(s_target, 0); }

 private:
  GLenum s_target;
  size_t s_first_room;
  GLuint s_name = 0;
  size_t s_capacity = 0, s_used = 0;
};

// Byte offsets of the parts of one vertex of a format; -1 when absent.
struct TVertexLayout {
  int stride = 0, normal = -1, diffuse = -1, specular = -1, tex = -1;
};
TVertexLayout D3D8_VertexLayout(uint32_t fvf);

// Builds the device's shader with the given lines of defines before it ("" for the plain
// path); 0 when OpenGL cannot (D3D8_Program.cpp).
GLuint GL_BuildProgram(const char* defines);

// The shader of lit or fogged drawing: the imitated device's vertex lighting with up to
// kMaxLights lights on at once, each point light cut off beyond its range, and fog by eye
// depth, by distance (range fog) or, under a projection that gives no w, by the depth buffer's z.
class GLLitProgram {
 public:
  static constexpr int kMaxLights = 32;
  bool Make();
  void Free();
  GLuint Name() const { return l_name; }
  // With the program in use. lit: lighting on, colour from the vertex, normals normalized (1 or
  // 0); fog: end, 1 / (end - start), kind (0 none, 1 table, 2 vertex, 3 vertex by range), and
  // whether the projection gives w (1 or 0).
  void SetMode(const float modulate[2], const float lit[4], const float fog[4]);
  // The material, the global ambient colour (0x00RRGGBB) and the lights that are on (the first
  // kMaxLights by index), taken into eye space through view.
  void SetLights(const TD3DMaterial& material, uint32_t ambient,
                 const std::map<uint32_t, TD3DLight>& lights, const std::map<uint32_t, bool>& on,
                 const TD3DMatrix& view);

 private:
  GLuint l_name = 0;
  GLint l_modulate = -1, l_lit = -1, l_fog = -1, l_material = -1, l_count = -1;
  GLint l_position = -1, l_diffuse = -1, l_ambient = -1, l_attenuation = -1, l_spot = -1,
        l_cone = -1;
  float l_sent[10];  // modulate, lit and fog as last sent
};

// Drops the error flags earlier calls left, so that the next check sees only its own.
inline void GL_ClearErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

class GLDevice : public TRefCounted<TD3DDevice> {
 public:
  GLDevice(SDL_Window* window, SDL_GLContext context, bool headless);
  ~GLDevice() override;
  bool Setup(const TD3DPresentParams& params);

  TD3DResult GetDeviceCaps(TD3DCaps& caps) override;
  TD3DResult Reset(TD3DPresentParams& params) override;
  TD3DResult BeginScene() override;
  TD3DResult EndScene() override;
  TD3DResult Present(const TD3DRect* src, const TD3DRect* dest, void* window,
                     const void* dirty_region) override;
  TD3DResult Clear(uint32_t count, const TD3DRect* rects, uint32_t flags, uint32_t color, float z,
                   uint32_t stencil) override;
  TD3DResult SetViewport(const TD3DViewport& viewport) override;
  TD3DResult GetViewport(TD3DViewport& viewport) override;
  TD3DResult SetTransform(TD3DTransform state, const TD3DMatrix& matrix) override;
  TD3DResult GetTransform(TD3DTransform state, TD3DMatrix& matrix) override;
  TD3DResult SetRenderState(TD3DRenderState state, uint32_t value) override;
  TD3DResult GetRenderState(TD3DRenderState state, uint32_t& value) override;
  TD3DResult SetTextureStageState(uint32_t stage, TD3DStageState type, uint32_t value) override;
  TD3DResult GetTextureStageState(uint32_t stage, TD3DStageState type, uint32_t& value) override;
  TD3DResult SetTexture(uint32_t stage, TD3DTexture* texture) override;
  TD3DResult SetMaterial(const TD3DMaterial& material) override;
  TD3DResult SetLight(uint32_t index, const TD3DLight& light) override;
  TD3DResult LightEnable(uint32_t index, bool on) override;
  TD3DResult SetVertexShader(uint32_t fvf) override;
  TD3DResult DrawPrimitiveUP(TD3DPrimitive kind, uint32_t primitive_count, const void* vertices,
                             uint32_t stride) override;
  TD3DResult SetStreamSource(uint32_t stream, TD3DVertexBuffer* buffer, uint32_t stride) override;
  TD3DResult DrawPrimitive(TD3DPrimitive kind, uint32_t start_vertex,
                           uint32_t primitive_count) override;
  TD3DResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                           uint32_t format, uint32_t pool, TD3DTexture** texture) override;
  TD3DResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                TD3DVertexBuffer** buffer) override;
  TD3DResult CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                       uint32_t multisample, TD3DSurface** surface) override;
  TD3DResult CreateImageSurface(uint32_t width, uint32_t height, uint32_t format,
                                TD3DSurface** surface) override;
  TD3DResult GetBackBuffer(uint32_t index, uint32_t type, TD3DSurface** surface) override;
  TD3DResult GetRenderTarget(TD3DSurface** surface) override;
  TD3DResult GetDepthStencilSurface(TD3DSurface** surface) override;
  TD3DResult SetRenderTarget(TD3DSurface* target, TD3DSurface* depth) override;
  TD3DResult CopyRects(TD3DSurface* source, const TD3DRect* rects, uint32_t count,
                       TD3DSurface* dest, const TD3DPoint* points) override;
  void SetPresentFill(uint32_t rgb) override { d_fill = rgb; }
  uint64_t DrawCallCount() const override { return d_draw_calls; }

  // Makes the device's context current (other windows draw with their own).
  void MakeCurrent();
  // Sends the batched vertices to OpenGL.
  void Flush();
  // Something may have changed the pixels of a surface or texture (so a clear repeated since
  // the last one is no longer known to change nothing).
  void Written() { d_writes++; }
  int MaxSamples() const { return d_max_samples; }

 private:
  void ApplyRenderState(uint32_t state);
  void ApplyStageState();
  void ApplyTransforms();
  void ApplyLights();
  void LightsChanged() { d_lights_dirty = d_lit_lights_dirty = true; }
  void ApplySampler(GLTexture* texture);
  // Draws the batch's indices, which lie at byte offset `indices` in the bound index buffer.
  void DrawIndexed(size_t indices);
  void AttachTarget();
  void AttachDepth();
  void DeferDepthClear(const GLSurface::TPendingClear& clear);
  void ClearRect(const TD3DRect& r, GLbitfield mask);
  GLuint ReadableBackBuffer();
  void Cover(const GLSurface* s, const TD3DRect& r);
  void CoverFramebuffer(const TD3DRect& r);
  void ReleaseBackBuffer();
  void LimitFramesInFlight();
  bool MakeBackBuffer(const TD3DPresentParams& params);
  void InitState();
  void MakeProgram();
  bool UseProgram(const TVertexLayout& layout);
  TD3DResult Append(TD3DPrimitive kind, uint32_t primitive_count, const uint8_t* vertices,
                    uint32_t stride);

  SDL_Window* d_window;
  SDL_GLContext d_context;
  bool d_headless;  // the video driver shows nothing to anyone
  int d_max_samples = 0;
  GLint d_max_texture = 2048;
  GLint d_max_viewport[2] = {4096, 4096};
  static constexpr int32_t kViewportGuard = 512;
  GLuint d_fbo = 0;    // the framebuffer drawn into
  GLuint d_white = 0;  // sampled when no texture is bound
  // The plain textured path as a shader: texture times diffuse, per channel group or not; for
  // Gouraud shading [0] and flat [1].
  struct GLPlainProgram {
    GLuint name = 0;
    GLint modulate = -1;
    float rgb = -1, alpha = -1;  // the modulation last given
    bool made = false;           // built (name 0 when OpenGL could not)
  };
  GLPlainProgram d_plain[2];
  GLPlainProgram& MakePlainProgram(bool flat);
  GLLitProgram d_lit;          // and the same with lighting and fog
  GLuint d_program_bound = 0;  // the program in use, 0 for the fixed stages
  bool d_lit_lights_dirty = true;
  GLSurface* d_back = nullptr;
  GLSurface* d_resolve = nullptr;  // single-sample copy of a multisampled back buffer
  GLSurface* d_auto_depth = nullptr;
  GLSurface* d_target = nullptr;
  GLSurface* d_depth = nullptr;
  // The depth surface is attached only once a draw tests depth: a framebuffer without one
  // lets a software rasterizer draw screen-aligned quads as rectangles.
  bool d_depth_attached = false;
  bool d_target_dirty = true;
  uint32_t d_fill = 0;
  uint64_t d_draw_calls = 0;
  uint32_t d_unflushed = 0;  // vertices drawn since OpenGL was last told to start on them
  // The last clear, and the writes counted when it was made: the same clear again with no
  // write since then would change no pixel, and is left out, so that a frame that draws
  // nothing but its clear gives the rasterizer nothing to do.
  struct TLastClear {
    GLSurface* target = nullptr;
    GLSurface* depth = nullptr;
    TD3DRect rect{};
    GLbitfield mask = 0;
    uint32_t color = 0, stencil = 0;
    float z = 0;
    uint64_t writes = ~uint64_t{0};
  };
  TLastClear d_last_clear;
  uint64_t d_writes = 0;
  // Passed when the frames presented last are drawn, the oldest first. Two: the rasterizer draws
  // one frame while the next is made, and each frame in flight holds the driver's binned copy of
  // its draws (megabytes for thousands of sprites).
  static constexpr int kFramesInFlight = 2;
  GLsync d_frame_fences[kFramesInFlight] = {};

  uint32_t d_rs[256] = {};
  uint32_t d_tss[32] = {};
  TD3DViewport d_viewport{};
  TD3DMatrix d_world, d_view, d_proj;
  bool d_transforms_dirty = true, d_lights_dirty = true, d_stage_dirty = true;
  GLTexture* d_texture = nullptr;
  uint32_t d_fvf = 0;
  GLVertexBuffer* d_stream = nullptr;
  uint32_t d_stream_stride = 0;
  TD3DMaterial d_material{};
  std::map<uint32_t, TD3DLight> d_lights;
  std::map<uint32_t, bool> d_light_on;

  // The batch: vertices of one format, drawn by index as an OpenGL point, line or triangle list.
  GLenum b_mode = 0;
  uint32_t b_fvf = 0;
  uint32_t b_stride = 0;
  std::vector<uint8_t> b_data;
  uint32_t b_count = 0;  // vertices
  std::vector<uint32_t> b_index;
  // A quad's six indices take a quarter of the bytes of its four vertices: the index stream holds
  // as many batches in a quarter of the room.
  GLStreamBuffer b_vertex_buffer{GL_ARRAY_BUFFER, size_t{1} << 20};
  GLStreamBuffer b_index_buffer{GL_ELEMENT_ARRAY_BUFFER, size_t{256} << 10};
};

// Set by the test seams.
struct TD3D8Seams {
  std::function<bool(uint32_t behaviour, const TD3DPresentParams& params)> refuse_device;
  std::function<void(TD3DCaps& caps)> edit_caps;
  int max_samples = -1;
  uint32_t refused_depth_format = 0;
  std::function<void(const TD3DTestDraw& draw)> record_draws;
  std::optional<TD3DVBlankContext> vblank;
};
TD3D8Seams& D3D8_Seams();
