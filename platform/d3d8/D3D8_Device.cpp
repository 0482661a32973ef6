// The device: state kept as the imitated device keeps it, sent to OpenGL only when it changes,
// and draws collected into one OpenGL list until the state changes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/D3D8_Internal.h"

namespace {

// Vertices held before a batch is sent anyway, and, where a present shows the frame, sent before
// OpenGL is told to start on them: a software rasterizer then draws the first part of a frame
// while the rest is being made, and the present, which waits for the frame, waits only for its
// last part. Where no one sees the window the present does not wait (frames stay in flight), and
// a frame is drawn in one go, its threads meeting once rather than at every part.
constexpr uint32_t kBatchLimit = 1 << 13;

TD3DMatrix Identity() {
  TD3DMatrix m{};
  for (int i = 0; i < 4; i++) m.m[i][i] = 1.0f;
  return m;
}

TD3DMatrix Multiply(const TD3DMatrix& a, const TD3DMatrix& b) {
  TD3DMatrix r{};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 4; k++) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

float AsFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

void ColorOf(uint32_t argb, float out[4]) {
  out[0] = ((argb >> 16) & 0xFF) / 255.0f;
  out[1] = ((argb >> 8) & 0xFF) / 255.0f;
  out[2] = (argb & 0xFF) / 255.0f;
  out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

GLenum CompareFunc(uint32_t f) {
  static const GLenum table[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return f >= 1 && f <= 8 ? table[f - 1] : GL_ALWAYS;
}

GLenum BlendFactor(uint32_t f) {
  switch (f) {
    case kBlend_Zero: return GL_ZERO;
    case kBlend_One: return GL_ONE;
    case kBlend_SrcColor: return GL_SRC_COLOR;
    case kBlend_InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlend_SrcAlpha: return GL_SRC_ALPHA;
    case kBlend_InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlend_DestAlpha: return GL_DST_ALPHA;
    case kBlend_InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlend_DestColor: return GL_DST_COLOR;
    case kBlend_InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case kBlend_SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum CombineSource(uint32_t arg) {
  switch (arg & 0xF) {
    case kTA_Texture: return GL_TEXTURE;
    case kTA_TFactor: return GL_CONSTANT;
    default: return GL_PRIMARY_COLOR;  // diffuse, and "current" at the first stage
  }
}

GLenum CombineOperand(uint32_t arg, bool alpha) {
  bool complement = arg & kTA_Complement;
  if (alpha || (arg & kTA_AlphaReplicate))
    return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// One stage operation as OpenGL's combiner (colour or alpha half).
void SetCombiner(bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2) {
  GLenum mode = GL_MODULATE;
  GLfloat scale = 1.0f;
  uint32_t a = arg1, b = arg2;
  switch (op) {
    case kTOp_Disable:
      mode = GL_REPLACE;
      a = kTA_Diffuse;
      break;
    case kTOp_SelectArg1: mode = GL_REPLACE; break;
    case kTOp_SelectArg2:
      mode = GL_REPLACE;
      a = arg2;
      break;
    case kTOp_Modulate2X: scale = 2.0f; break;
    case kTOp_Modulate4X: scale = 4.0f; break;
    case kTOp_Add: mode = GL_ADD; break;
    case kTOp_AddSigned: mode = GL_ADD_SIGNED; break;
    case kTOp_AddSigned2X:
      mode = GL_ADD_SIGNED;
      scale = 2.0f;
      break;
    case kTOp_Subtract: mode = GL_SUBTRACT; break;
    default: break;
  }
  glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, mode);
  glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB, CombineSource(a));
  glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB, CombineOperand(a, alpha));
  glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB, CombineSource(b));
  glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB, CombineOperand(b, alpha));
  glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
}

}  // namespace

TVertexLayout D3D8_VertexLayout(uint32_t fvf) {
  TVertexLayout l;
  l.stride = 12;
  if (fvf & kFVF_Normal) {
    l.normal = l.stride;
    l.stride += 12;
  }
  if (fvf & kFVF_Diffuse) {
    l.diffuse = l.stride;
    l.stride += 4;
  }
  if (fvf & kFVF_Specular) {
    l.specular = l.stride;
    l.stride += 4;
  }
  int tex_sets = (fvf >> 8) & 0xF;
  if (tex_sets > 0) {
    l.tex = l.stride;
    l.stride += 8 * tex_sets;
  }
  return l;
}

GLDevice::GLDevice(SDL_Window* window, SDL_GLContext context, bool headless)
    : d_window(window), d_context(context), d_headless(headless) {}

GLDevice::~GLDevice() {
  MakeCurrent();
  for (GLsync fence : d_frame_fences)
    if (fence) GLFn.DeleteSync(fence);
  if (d_texture) d_texture->Release();
  if (d_stream) d_stream->Release();
  ReleaseBackBuffer();
  if (d_fbo) GLFn.DeleteFramebuffers(1, &d_fbo);
  if (d_white) glDeleteTextures(1, &d_white);
  for (const GLPlainProgram& p : d_plain)
    if (p.name) GLFn.DeleteProgram(p.name);
  d_lit.Free();
  b_vertex_buffer.Free();
  b_index_buffer.Free();
  SDL_GL_DeleteContext(d_context);
}

void GLDevice::MakeCurrent() {
  if (SDL_GL_GetCurrentContext() != d_context) SDL_GL_MakeCurrent(d_window, d_context);
}

bool GLDevice::MakeBackBuffer(const TD3DPresentParams& params) {
  uint32_t w = std::max(1u, params.back_buffer_width), h = std::max(1u, params.back_buffer_height);
  int samples = params.multisample >= 2 ? static_cast<int>(params.multisample) : 0;
  if (samples > d_max_samples) return false;
  // Stored small at first, the surfaces must still be able to grow to their whole size.
  const auto max = static_cast<uint32_t>(d_max_texture);
  if (w > max || h > max) return false;
  GL_ClearErrors();
  Written();
  // The screen has no alpha: its alpha is one from the start and never written, so destination
  // alpha reads as one (a four-byte format renders faster than a three-byte one). Stored from
  // one pixel on, grown as it is used (see Cover).
  d_back = new GLSurface(this, TSurfaceKind::BackBuffer, w, h, kFmt_X8R8G8B8);
  d_back->s_samples = samples;
  d_back->Store(1, 1);
  if (samples > 0) {
    d_resolve = new GLSurface(this, TSurfaceKind::BackBuffer, w, h, kFmt_X8R8G8B8);
    d_resolve->Store(1, 1);
  }
  if (params.auto_depth_stencil) {
    uint32_t format = params.auto_depth_format;
    if (format == D3D8_Seams().refused_depth_format) return false;
    d_auto_depth = new GLSurface(this, TSurfaceKind::DepthStencil, w, h, format);
    d_auto_depth->s_samples = samples;
    d_auto_depth->Store(1, 1);
  }
  GLFn.BindFramebuffer(GL_FRAMEBUFFER, d_back->ReadFramebuffer());
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  d_target = d_back;
  d_target->AddRef();
  d_depth = d_auto_depth;
  if (d_depth) d_depth->AddRef();
  d_depth_attached = false;
  d_target_dirty = true;
  return glGetError() == GL_NO_ERROR;
}

void GLDevice::ReleaseBackBuffer() {
  for (GLSurface** s : {&d_target, &d_depth, &d_back, &d_resolve, &d_auto_depth}) {
    if (*s) (*s)->Release();
    *s = nullptr;
  }
}

bool GLDevice::Setup(const TD3DPresentParams& params) {
  MakeCurrent();
  glGetIntegerv(GL_MAX_SAMPLES, &d_max_samples);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &d_max_texture);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, d_max_viewport);
  GL_ClearErrors();
  GLFn.GenFramebuffers(1, &d_fbo);
  glGenTextures(1, &d_white);
  glBindTexture(GL_TEXTURE_2D, d_white);
  const uint32_t white = 0xFFFFFFFF;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  if (GLFn.ProvokingVertex) GLFn.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  if (!MakeBackBuffer(params)) return false;
  MakeProgram();
  InitState();
  return glGetError() == GL_NO_ERROR;
}

// The shaders: the plain path computes what the fixed stages do for texture times diffuse (one
// for Gouraud shading, one for flat); the lit one adds lighting and fog. The flat one, which few
// games draw with, is built when first drawn with.
void GLDevice::MakeProgram() {
  MakePlainProgram(false);
  d_lit.Make();
}

GLDevice::GLPlainProgram& GLDevice::MakePlainProgram(bool flat) {
  GLPlainProgram& p = d_plain[flat];
  p.name = GL_BuildProgram(flat ? "" : "#define SMOOTH\n");
  p.made = true;
  d_program_bound = 0;  // building leaves no program in use
  if (p.name) p.modulate = GLFn.GetUniformLocation(p.name, "modulate");
  return p;
}

// The shaders serve when each stage half is the texture alone or the texture times diffuse: the
// plain one while lighting and fog are off, the lit one otherwise (unless lighting asks for
// specular light); anything else runs on the fixed stages.
bool GLDevice::UseProgram(const TVertexLayout& layout) {
  auto half = [&](uint32_t op, uint32_t a1, uint32_t a2, float& modulate) {
    auto is_diffuse = [](uint32_t a) { return a == kTA_Diffuse || a == kTA_Current; };
    if (op == kTOp_SelectArg1 && a1 == kTA_Texture) return modulate = 0, true;
    if (op == kTOp_SelectArg2 && a2 == kTA_Texture) return modulate = 0, true;
    if (op == kTOp_Modulate &&
        ((a1 == kTA_Texture && is_diffuse(a2)) || (a2 == kTA_Texture && is_diffuse(a1))))
      return modulate = 1, true;
    return false;
  };
  float rgb = 0, alpha = 0;
  bool table = d_rs[kRS_FogTableMode] != kFog_None, vertex = d_rs[kRS_FogVertexMode] != kFog_None;
  bool fog = d_rs[kRS_FogEnable] && (table || vertex);
  bool lighting = d_rs[kRS_Lighting] != 0;
  bool simple = half(d_tss[kTSS_ColorOp], d_tss[kTSS_ColorArg1], d_tss[kTSS_ColorArg2], rgb) &&
                half(d_tss[kTSS_AlphaOp], d_tss[kTSS_AlphaArg1], d_tss[kTSS_AlphaArg2], alpha);
  GLuint program = 0;
  GLPlainProgram* plain = nullptr;
  if (simple && !lighting && !fog) {
    const bool flat = d_rs[kRS_ShadeMode] == kShade_Flat;
    plain = d_plain[flat].made ? &d_plain[flat] : &MakePlainProgram(flat);
    program = plain->name;
  } else if (simple && !(lighting && d_rs[kRS_SpecularEnable])) {
    program = d_lit.Name();
  }
  if (program != d_program_bound) {
    GLFn.UseProgram(program);
    d_program_bound = program;
  }
  if (program && plain && (rgb != plain->rgb || alpha != plain->alpha)) {
    GLFn.Uniform2f(plain->modulate, rgb, alpha);
    plain->rgb = rgb;
    plain->alpha = alpha;
  }
  if (program && program == d_lit.Name()) {
    float start = AsFloat(d_rs[kRS_FogStart]), end = AsFloat(d_rs[kRS_FogEnd]);
    float kind = !fog ? 0.0f : table ? 1.0f : d_rs[kRS_RangeFogEnable] ? 3.0f : 2.0f;
    const float modulate[2] = {rgb, alpha};
    const float lit[4] = {lighting ? 1.0f : 0.0f,
                          d_rs[kRS_ColorVertex] && layout.diffuse >= 0 ? 1.0f : 0.0f,
                          d_rs[kRS_NormalizeNormals] ? 1.0f : 0.0f, 0.0f};
    // A projection gives w (eye depth) when its third row ends in 1; else table fog reads z.
    const float fog_values[4] = {end, end > start ? 1.0f / (end - start) : 1e30f, kind,
                                 d_proj.m[2][3] == 1.0f ? 1.0f : 0.0f};
    d_lit.SetMode(modulate, lit, fog_values);
    if (lighting && d_lit_lights_dirty) {
      d_lit.SetLights(d_material, d_rs[kRS_Ambient], d_lights, d_light_on, d_view);
      d_lit_lights_dirty = false;
    }
  }
  return program != 0;
}

// The imitated device's defaults, sent to OpenGL whole.
void GLDevice::InitState() {
  std::fill(std::begin(d_rs), std::end(d_rs), 0);
  d_rs[kRS_ZEnable] = d_auto_depth ? 1 : 0;
  d_rs[kRS_ZWriteEnable] = 1;
  d_rs[kRS_ZFunc] = kCmp_LessEqual;
  d_rs[kRS_ShadeMode] = kShade_Gouraud;
  d_rs[kRS_CullMode] = kCull_CCW;
  d_rs[kRS_SrcBlend] = kBlend_One;
  d_rs[kRS_DestBlend] = kBlend_Zero;
  d_rs[kRS_AlphaFunc] = kCmp_Always;
  d_rs[kRS_Lighting] = 1;
  d_rs[kRS_ColorVertex] = 1;
  d_rs[kRS_FogEnd] = FloatBits(1.0f);
  d_rs[kRS_FogDensity] = FloatBits(1.0f);
  std::fill(std::begin(d_tss), std::end(d_tss), 0);
  d_tss[kTSS_ColorOp] = kTOp_Modulate;
  d_tss[kTSS_ColorArg1] = kTA_Texture;
  d_tss[kTSS_ColorArg2] = kTA_Current;
  d_tss[kTSS_AlphaOp] = kTOp_SelectArg1;
  d_tss[kTSS_AlphaArg1] = kTA_Texture;
  d_tss[kTSS_AlphaArg2] = kTA_Current;
  d_tss[kTSS_AddressU] = d_tss[kTSS_AddressV] = kAddr_Wrap;
  d_tss[kTSS_MagFilter] = d_tss[kTSS_MinFilter] = kFilter_Point;
  d_world = d_view = d_proj = Identity();
  d_viewport = {0, 0, d_back->s_width, d_back->s_height, 0.0f, 1.0f};
  if (d_texture) d_texture->Release();
  d_texture = nullptr;
  d_material = {};
  d_lights.clear();
  d_light_on.clear();
  d_fvf = 0;

  glEnable(GL_TEXTURE_2D);
  glFrontFace(GL_CCW);
  if (d_program_bound) GLFn.UseProgram(0);
  d_program_bound = 0;
  glEnableClientState(GL_VERTEX_ARRAY);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  for (uint32_t s : {kRS_ZEnable, kRS_ZWriteEnable, kRS_ZFunc, kRS_ShadeMode, kRS_CullMode,
                     kRS_SrcBlend, kRS_AlphaBlendEnable, kRS_AlphaFunc, kRS_Lighting, kRS_FogEnable,
                     kRS_Ambient, kRS_NormalizeNormals})
    ApplyRenderState(s);
  d_transforms_dirty = d_stage_dirty = d_target_dirty = true;
  LightsChanged();
}

// ---- state ----

void GLDevice::ApplyRenderState(uint32_t state) {
  MakeCurrent();
  uint32_t v = d_rs[state];
  auto enable = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
  switch (state) {
    case kRS_ZEnable: enable(GL_DEPTH_TEST, v != 0); break;
    case kRS_ZWriteEnable: glDepthMask(v ? GL_TRUE : GL_FALSE); break;
    case kRS_ZFunc: glDepthFunc(CompareFunc(v)); break;
    case kRS_ShadeMode: glShadeModel(v == kShade_Flat ? GL_FLAT : GL_SMOOTH); break;
    case kRS_CullMode:
      // Winding is judged on the screen with y downward, where OpenGL sees y upward.
      enable(GL_CULL_FACE, v == kCull_CW || v == kCull_CCW);
      glCullFace(v == kCull_CW ? GL_FRONT : GL_BACK);
      break;
    case kRS_AlphaTestEnable: enable(GL_ALPHA_TEST, v != 0); break;
    case kRS_AlphaFunc:
    case kRS_AlphaRef:
      glAlphaFunc(CompareFunc(d_rs[kRS_AlphaFunc]), (d_rs[kRS_AlphaRef] & 0xFF) / 255.0f);
      break;
    case kRS_AlphaBlendEnable: enable(GL_BLEND, v != 0); break;
    case kRS_SrcBlend:
    case kRS_DestBlend: {
      uint32_t src = d_rs[kRS_SrcBlend], dest = d_rs[kRS_DestBlend];
      if (src == kBlend_BothSrcAlpha) {
        src = kBlend_SrcAlpha;
        dest = kBlend_InvSrcAlpha;
      }
      if (src == kBlend_BothInvSrcAlpha) {
        src = kBlend_InvSrcAlpha;
        dest = kBlend_SrcAlpha;
      }
      glBlendFunc(BlendFactor(src), BlendFactor(dest));
      break;
    }
    case kRS_FogEnable:
    case kRS_FogTableMode:
    case kRS_FogVertexMode: {
      bool table = d_rs[kRS_FogTableMode] != kFog_None;
      bool vertex = d_rs[kRS_FogVertexMode] != kFog_None;
      enable(GL_FOG, d_rs[kRS_FogEnable] && (table || vertex));
      glHint(GL_FOG_HINT, table ? GL_NICEST : GL_FASTEST);
      break;
    }
    case kRS_FogColor: {
      float c[4];
      ColorOf(v, c);
      glFogfv(GL_FOG_COLOR, c);
      break;
    }
    case kRS_FogStart: glFogf(GL_FOG_START, AsFloat(v)); break;
    case kRS_FogEnd: glFogf(GL_FOG_END, AsFloat(v)); break;
    case kRS_Lighting:
      enable(GL_LIGHTING, v != 0);
      LightsChanged();
      break;
    case kRS_Ambient: {
      float c[4];
      ColorOf(v, c);
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
      LightsChanged();
      break;
    }
    case kRS_NormalizeNormals: enable(GL_NORMALIZE, v != 0); break;
    case kRS_SpecularEnable: LightsChanged(); break;
    default: break;
  }
}

TD3DResult GLDevice::SetRenderState(TD3DRenderState state, uint32_t value) {
  if (state >= 256) return kD3D_InvalidCall;
  if (d_rs[state] == value) return kD3D_Ok;
  Flush();
  d_rs[state] = value;
  ApplyRenderState(state);
  return kD3D_Ok;
}

TD3DResult GLDevice::GetRenderState(TD3DRenderState state, uint32_t& value) {
  if (state >= 256) return kD3D_InvalidCall;
  value = d_rs[state];
  return kD3D_Ok;
}

TD3DResult GLDevice::SetTextureStageState(uint32_t stage, TD3DStageState type, uint32_t value) {
  if (stage != 0 || type >= 32) return stage < 8 ? kD3D_Ok : kD3D_InvalidCall;
  if (d_tss[type] == value) return kD3D_Ok;
  Flush();
  d_tss[type] = value;
  d_stage_dirty = true;
  return kD3D_Ok;
}

TD3DResult GLDevice::GetTextureStageState(uint32_t stage, TD3DStageState type, uint32_t& value) {
  if (stage >= 8 || type >= 32) return kD3D_InvalidCall;
  value = stage == 0 ? d_tss[type] : 0;
  return kD3D_Ok;
}

void GLDevice::ApplyStageState() {
  SetCombiner(false, d_tss[kTSS_ColorOp], d_tss[kTSS_ColorArg1], d_tss[kTSS_ColorArg2]);
  SetCombiner(true, d_tss[kTSS_AlphaOp], d_tss[kTSS_AlphaArg1], d_tss[kTSS_AlphaArg2]);
  d_stage_dirty = false;
}

void GLDevice::ApplySampler(GLTexture* t) {
  auto filter = [](uint32_t f) { return f == kFilter_Point ? GL_NEAREST : GL_LINEAR; };
  auto wrap = [](uint32_t a) {
    switch (a) {
      case kAddr_Mirror: return GL_MIRRORED_REPEAT;
      case kAddr_Clamp: return GL_CLAMP_TO_EDGE;
      case kAddr_Border: return GL_CLAMP_TO_BORDER;
      default: return GL_REPEAT;
    }
  };
  GLint min = filter(d_tss[kTSS_MinFilter]), mag = filter(d_tss[kTSS_MagFilter]);
  GLint s = wrap(d_tss[kTSS_AddressU]), tw = wrap(d_tss[kTSS_AddressV]);
  if (t->t_min != min) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t->t_min = min);
  if (t->t_mag != mag) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->t_mag = mag);
  if (t->t_wrap_s != s) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t->t_wrap_s = s);
  if (t->t_wrap_t != tw) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t->t_wrap_t = tw);
}

TD3DResult GLDevice::SetTexture(uint32_t stage, TD3DTexture* texture) {
  if (stage >= 8) return kD3D_InvalidCall;
  if (stage != 0) return kD3D_Ok;
  auto* t = static_cast<GLTexture*>(texture);
  if (t == d_texture) return kD3D_Ok;
  Flush();
  if (t) t->AddRef();
  if (d_texture) d_texture->Release();
  d_texture = t;
  return kD3D_Ok;
}

TD3DResult GLDevice::SetViewport(const TD3DViewport& v) {
  if (std::memcmp(&v, &d_viewport, sizeof v) == 0) return kD3D_Ok;
  Flush();
  d_viewport = v;
  d_transforms_dirty = true;
  return kD3D_Ok;
}

TD3DResult GLDevice::GetViewport(TD3DViewport& v) {
  v = d_viewport;
  return kD3D_Ok;
}

TD3DResult GLDevice::SetTransform(TD3DTransform state, const TD3DMatrix& matrix) {
  TD3DMatrix* target = state == kTS_World        ? &d_world
                       : state == kTS_View       ? &d_view
                       : state == kTS_Projection ? &d_proj
                                                 : nullptr;
  if (!target) return kD3D_InvalidCall;
  if (std::memcmp(target, &matrix, sizeof matrix) == 0) return kD3D_Ok;
  Flush();
  *target = matrix;
  d_transforms_dirty = true;
  if (state == kTS_View) LightsChanged();
  return kD3D_Ok;
}

TD3DResult GLDevice::GetTransform(TD3DTransform state, TD3DMatrix& matrix) {
  if (state == kTS_World)
    matrix = d_world;
  else if (state == kTS_View)
    matrix = d_view;
  else if (state == kTS_Projection)
    matrix = d_proj;
  else
    return kD3D_InvalidCall;
  return kD3D_Ok;
}

// OpenGL's viewport reaches kViewportGuard pixels past the device's on every side (the
// projection shrinks to match, the scissor keeps drawing inside the device's viewport): a
// software rasterizer's vertex path clips nothing that is that close, where a vertex just
// outside its viewport (a sprite at the room's edge) made it clip its whole draw.
void GLDevice::ApplyTransforms() {
  const TD3DViewport& v = d_viewport;
  const int32_t guard_x =
      std::clamp((d_max_viewport[0] - static_cast<GLint>(v.width)) / 2, 0, kViewportGuard);
  const int32_t guard_y =
      std::clamp((d_max_viewport[1] - static_cast<GLint>(v.height)) / 2, 0, kViewportGuard);
  const uint32_t gl_w = v.width + 2 * guard_x, gl_h = v.height + 2 * guard_y;
  glViewport(static_cast<GLint>(v.x) - guard_x, static_cast<GLint>(v.y) - guard_y, gl_w, gl_h);
  glDepthRange(v.min_z, v.max_z);
  // Clip depth 0..1 becomes -1..1; y turns over (targets are stored top row first); half a
  // pixel moves the pixel centres onto integer coordinates. A 256th of a pixel less than
  // half puts each centre just past a texel edge it would lie on, so that sampling there takes
  // the texel after the edge everywhere, as the device does, whatever the rounding of each pixel.
  constexpr float kHalfPixel = 0.5f - 1.0f / 256;
  TD3DMatrix fix = Identity();
  fix.m[1][1] = -1.0f;
  fix.m[2][2] = 2.0f;
  fix.m[3][2] = -1.0f;
  fix.m[3][0] = 2 * kHalfPixel / std::max(1u, v.width);
  fix.m[3][1] = 2 * kHalfPixel / std::max(1u, v.height);
  TD3DMatrix guard = Identity();
  guard.m[0][0] = static_cast<float>(v.width) / std::max(1u, gl_w);
  guard.m[1][1] = static_cast<float>(v.height) / std::max(1u, gl_h);
  TD3DMatrix proj = Multiply(Multiply(d_proj, fix), guard);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(&proj.m[0][0]);
  TD3DMatrix modelview = Multiply(d_world, d_view);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&modelview.m[0][0]);
  d_transforms_dirty = false;
}

TD3DResult GLDevice::SetMaterial(const TD3DMaterial& material) {
  Flush();
  d_material = material;
  LightsChanged();
  return kD3D_Ok;
}

TD3DResult GLDevice::SetLight(uint32_t index, const TD3DLight& light) {
  Flush();
  d_lights[index] = light;
  LightsChanged();
  return kD3D_Ok;
}

TD3DResult GLDevice::LightEnable(uint32_t index, bool on) {
  Flush();
  if (!d_lights.count(index)) {
    TD3DLight light{};  // the imitated device's default: white, shining along +z
    light.type = kLight_Directional;
    light.diffuse = {1, 1, 1, 0};
    light.direction = {0, 0, 1};
    d_lights[index] = light;
  }
  d_light_on[index] = on;
  LightsChanged();
  return kD3D_Ok;
}

// Lights are given in world space: OpenGL takes them through the view alone.
void GLDevice::ApplyLights() {
  const TD3DMaterial& m = d_material;
  const float none[4] = {0, 0, 0, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.ambient.r);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.diffuse.r);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, d_rs[kRS_SpecularEnable] ? &m.specular.r : none);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m.emissive.r);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.power, 0.0f, 128.0f));
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&d_view.m[0][0]);
  GLint max_lights = 8;
  glGetIntegerv(GL_MAX_LIGHTS, &max_lights);
  int slot = 0;
  for (const auto& [index, l] : d_lights) {
    if (!d_light_on[index] || slot >= max_lights) continue;
    GLenum gl = GL_LIGHT0 + slot++;
    glEnable(gl);
    glLightfv(gl, GL_AMBIENT, &l.ambient.r);
    glLightfv(gl, GL_DIFFUSE, &l.diffuse.r);
    glLightfv(gl, GL_SPECULAR, &l.specular.r);
    if (l.type == kLight_Directional) {
      const float pos[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0};
      glLightfv(gl, GL_POSITION, pos);
      glLightf(gl, GL_SPOT_CUTOFF, 180.0f);
      glLightf(gl, GL_CONSTANT_ATTENUATION, 1.0f);
      glLightf(gl, GL_LINEAR_ATTENUATION, 0.0f);
      glLightf(gl, GL_QUADRATIC_ATTENUATION, 0.0f);
      continue;
    }
    const float pos[4] = {l.position.x, l.position.y, l.position.z, 1};
    glLightfv(gl, GL_POSITION, pos);
    glLightf(gl, GL_CONSTANT_ATTENUATION, l.attenuation0);
    glLightf(gl, GL_LINEAR_ATTENUATION, l.attenuation1);
    glLightf(gl, GL_QUADRATIC_ATTENUATION, l.attenuation2);
    if (l.type == kLight_Spot) {
      glLightfv(gl, GL_SPOT_DIRECTION, &l.direction.x);
      glLightf(gl, GL_SPOT_CUTOFF, std::clamp(l.phi * 90.0f / 3.14159265f, 0.0f, 90.0f));
      glLightf(gl, GL_SPOT_EXPONENT, std::clamp(l.falloff, 0.0f, 128.0f));
    } else {
      glLightf(gl, GL_SPOT_CUTOFF, 180.0f);
    }
  }
  for (; slot < max_lights; slot++) glDisable(GL_LIGHT0 + slot);
  d_lights_dirty = false;
  d_transforms_dirty = true;  // the model-view matrix was borrowed
}

TD3DResult GLDevice::SetVertexShader(uint32_t fvf) {
  d_fvf = fvf;  // a batch keeps its own format; drawing with another one starts a new batch
  return kD3D_Ok;
}

// ---- drawing ----

TD3DResult GLDevice::Append(TD3DPrimitive kind, uint32_t count, const uint8_t* v, uint32_t stride) {
  if (count == 0 || !v) return count == 0 ? kD3D_Ok : kD3D_InvalidCall;
  if (kind < kPrim_PointList || kind > kPrim_TriangleFan) return kD3D_InvalidCall;
  GLenum mode = kind == kPrim_PointList                               ? GL_POINTS
                : (kind == kPrim_LineList || kind == kPrim_LineStrip) ? GL_LINES
                                                                      : GL_TRIANGLES;
  uint32_t vertices = kind == kPrim_PointList      ? count
                      : kind == kPrim_LineList     ? 2 * count
                      : kind == kPrim_LineStrip    ? count + 1
                      : kind == kPrim_TriangleList ? 3 * count
                                                   : count + 2;
  if (D3D8_Seams().record_draws)
    D3D8_Seams().record_draws({kind, count, d_fvf, stride,
                               std::vector<uint8_t>(v, v + size_t(vertices) * stride), d_texture});
  if (b_count &&
      (b_mode != mode || b_fvf != d_fvf || b_stride != stride || b_count + vertices > kBatchLimit))
    Flush();
  b_mode = mode;
  b_fvf = d_fvf;
  b_stride = stride;
  // The vertices once, and indices that make strips and fans lists; each triangle keeps its
  // winding and its first vertex (the one flat shading takes).
  const uint32_t base = b_count;
  b_data.insert(b_data.end(), v, v + size_t(vertices) * stride);
  b_count += vertices;
  auto put = [&](uint32_t i) { b_index.push_back(base + i); };
  for (uint32_t i = 0; i < count; i++) {
    switch (kind) {
      case kPrim_PointList: put(i); break;
      case kPrim_LineList:
        put(2 * i);
        put(2 * i + 1);
        break;
      case kPrim_LineStrip:
        put(i);
        put(i + 1);
        break;
      case kPrim_TriangleList:
        put(3 * i);
        put(3 * i + 1);
        put(3 * i + 2);
        break;
      case kPrim_TriangleStrip:
        if (i % 2 == 0) {
          put(i);
          put(i + 1);
          put(i + 2);
        } else {
          put(i);
          put(i + 2);
          put(i + 1);
        }
        break;
      default:
        put(i + 1);
        put(i + 2);
        put(0);
        break;
    }
  }
  return kD3D_Ok;
}

TD3DResult GLDevice::DrawPrimitiveUP(TD3DPrimitive kind, uint32_t count, const void* vertices,
                                     uint32_t stride) {
  return Append(kind, count, static_cast<const uint8_t*>(vertices), stride);
}

TD3DResult GLDevice::SetStreamSource(uint32_t stream, TD3DVertexBuffer* buffer, uint32_t stride) {
  if (stream != 0) return kD3D_InvalidCall;
  auto* b = static_cast<GLVertexBuffer*>(buffer);
  if (b) b->AddRef();
  if (d_stream) d_stream->Release();
  d_stream = b;
  d_stream_stride = stride;
  return kD3D_Ok;
}

TD3DResult GLDevice::DrawPrimitive(TD3DPrimitive kind, uint32_t start, uint32_t count) {
  if (!d_stream || d_stream_stride == 0) return kD3D_InvalidCall;
  uint32_t needed = kind == kPrim_PointList      ? count
                    : kind == kPrim_LineList     ? 2 * count
                    : kind == kPrim_LineStrip    ? count + 1
                    : kind == kPrim_TriangleList ? 3 * count
                                                 : count + 2;
  if ((uint64_t{start} + needed) * d_stream_stride > d_stream->v_data.size())
    return kD3D_InvalidCall;
  return Append(kind, count, d_stream->v_data.data() + start * d_stream_stride, d_stream_stride);
}

void GLDevice::Flush() {
  if (b_count == 0) return;
  MakeCurrent();
  if (d_target_dirty) AttachTarget();
  if (d_depth && !d_depth_attached && d_rs[kRS_ZEnable]) AttachDepth();
  const TD3DViewport& v = d_viewport;
  CoverFramebuffer({static_cast<int32_t>(v.x), static_cast<int32_t>(v.y),
                    static_cast<int32_t>(v.x + v.width), static_cast<int32_t>(v.y + v.height)});
  TVertexLayout l = D3D8_VertexLayout(b_fvf);
  bool shader = UseProgram(l);
  if (!shader && d_lights_dirty && d_rs[kRS_Lighting]) ApplyLights();
  if (d_transforms_dirty) ApplyTransforms();
  if (!shader && d_stage_dirty) ApplyStageState();
  const size_t data = b_vertex_buffer.Put(b_data.data(), b_data.size());
  const size_t indices = b_index_buffer.Put(b_index.data(), b_index.size() * sizeof(uint32_t));
  if (d_texture && l.tex >= 0) {
    glBindTexture(GL_TEXTURE_2D, d_texture->t_name);
    ApplySampler(d_texture);
  } else {
    glBindTexture(GL_TEXTURE_2D, d_white);  // an unbound stage samples white
  }
  glVertexPointer(3, GL_FLOAT, b_stride, GLStreamBuffer::At(data));
  if (l.normal >= 0) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, b_stride, GLStreamBuffer::At(data + size_t(l.normal)));
  } else {
    glDisableClientState(GL_NORMAL_ARRAY);
    glNormal3f(0, 0, 0);
  }
  if (l.diffuse >= 0) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, b_stride,
                   GLStreamBuffer::At(data + size_t(l.diffuse)));
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1, 1, 1, 1);
  }
  bool color_material = d_rs[kRS_Lighting] && d_rs[kRS_ColorVertex] && l.diffuse >= 0;
  if (color_material) {
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    glDisable(GL_COLOR_MATERIAL);
    if (d_rs[kRS_Lighting]) glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &d_material.diffuse.r);
  }
  if (l.tex >= 0) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, b_stride, GLStreamBuffer::At(data + size_t(l.tex)));
  } else {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glScissor(v.x, v.y, v.width, v.height);
  glEnable(GL_SCISSOR_TEST);
  DrawIndexed(indices);
  glDisable(GL_SCISSOR_TEST);
  b_vertex_buffer.Unbind();  // the frame's own quad and other contexts' drawing use memory
  b_index_buffer.Unbind();
  d_draw_calls++;
  Written();
  d_unflushed += b_count;
  if (!d_headless && d_unflushed >= kBatchLimit) {
    glFlush();
    d_unflushed = 0;
  }
  b_count = 0;
  b_data.clear();
  b_index.clear();
}

// Triangles go in draws of at most kDrawIndices indices (two triangles a quad, so a multiple
// of six): a software rasterizer cuts larger draws into pieces that part some quads, and it
// draws a screen-aligned quad as a rectangle only when it gets both its triangles together (and
// only without a depth buffer; with one, a large draw goes in one piece).
void GLDevice::DrawIndexed(size_t indices) {
  constexpr size_t kDrawIndices = 1020;
  const size_t total = b_index.size();
  if (b_mode != GL_TRIANGLES || total <= kDrawIndices || d_depth_attached) {
    glDrawRangeElements(b_mode, 0, b_count - 1, static_cast<GLsizei>(total), GL_UNSIGNED_INT,
                        GLStreamBuffer::At(indices));
    return;
  }
  for (size_t at = 0; at < total; at += kDrawIndices) {
    const size_t n = std::min(kDrawIndices, total - at);
    const auto [low, high] = std::minmax_element(b_index.begin() + at, b_index.begin() + at + n);
    glDrawRangeElements(b_mode, *low, *high, static_cast<GLsizei>(n), GL_UNSIGNED_INT,
                        GLStreamBuffer::At(indices + at * sizeof(uint32_t)));
  }
}

// ---- targets, frames and clearing ----

void GLDevice::AttachTarget() {
  GLFn.BindFramebuffer(GL_FRAMEBUFFER, d_fbo);
  d_target->AttachColour();
  GLSurface* attached = d_depth_attached ? d_depth : nullptr;
  GLuint depth = attached ? attached->s_renderbuffer : 0;
  bool stencil = attached && attached->s_format != kFmt_D16;
  GLFn.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  GLFn.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               stencil ? depth : 0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, d_target->s_kind == TSurfaceKind::TextureLevel);
  d_target_dirty = false;
}

TD3DResult GLDevice::SetRenderTarget(TD3DSurface* target, TD3DSurface* depth) {
  auto* t = static_cast<GLSurface*>(target);
  auto* d = static_cast<GLSurface*>(depth);
  if (t && t->s_kind != TSurfaceKind::BackBuffer && t->s_kind != TSurfaceKind::TextureLevel)
    return kD3D_InvalidCall;
  if (t && t->s_kind == TSurfaceKind::TextureLevel && !(t->s_owner->t_usage & kUsage_RenderTarget))
    return kD3D_InvalidCall;
  if (d && d->s_kind != TSurfaceKind::DepthStencil) return kD3D_InvalidCall;
  Flush();
  if (t) {
    t->AddRef();
    d_target->Release();
    d_target = t;
  }
  if (d) d->AddRef();
  if (d_depth) d_depth->Release();
  if (d != d_depth) d_depth_attached = false;
  d_depth = d;
  d_target_dirty = true;
  // As the imitated device does, a new target gets a viewport over the whole of it.
  SetViewport({0, 0, d_target->s_width, d_target->s_height, 0.0f, 1.0f});
  return kD3D_Ok;
}

TD3DResult GLDevice::GetRenderTarget(TD3DSurface** surface) {
  d_target->AddRef();
  *surface = d_target;
  return kD3D_Ok;
}

TD3DResult GLDevice::GetDepthStencilSurface(TD3DSurface** surface) {
  if (d_depth) d_depth->AddRef();
  *surface = d_depth;
  return d_depth ? kD3D_Ok : kD3D_NotAvailable;
}

TD3DResult GLDevice::GetBackBuffer(uint32_t index, uint32_t, TD3DSurface** surface) {
  if (index != 0) return kD3D_InvalidCall;
  d_back->AddRef();
  *surface = d_back;
  return kD3D_Ok;
}

TD3DResult GLDevice::BeginScene() { return kD3D_Ok; }

TD3DResult GLDevice::EndScene() {
  Flush();
  return kD3D_Ok;
}

TD3DResult GLDevice::Clear(uint32_t count, const TD3DRect* rects, uint32_t flags, uint32_t color,
                           float z, uint32_t stencil) {
  Flush();
  MakeCurrent();
  if (d_target_dirty) AttachTarget();
  GLbitfield colour = (flags & kClear_Target) ? GL_COLOR_BUFFER_BIT : 0, depth = 0;
  if (d_depth && (flags & kClear_ZBuffer)) depth |= GL_DEPTH_BUFFER_BIT;
  if (d_depth && d_depth->s_format != kFmt_D16 && (flags & kClear_Stencil))
    depth |= GL_STENCIL_BUFFER_BIT;
  if (!colour && !depth) return kD3D_Ok;
  float c[4];
  ColorOf(color, c);
  // A target whose alpha stays one (see AttachTarget) is cleared to alpha one (see ClearRect).
  glClearColor(c[0], c[1], c[2], d_target->s_kind == TSurfaceKind::TextureLevel ? c[3] : 1.0f);
  glClearDepth(z);
  glClearStencil(static_cast<GLint>(stencil));
  const TD3DViewport& v = d_viewport;
  TD3DRect whole{static_cast<int32_t>(v.x), static_cast<int32_t>(v.y),
                 static_cast<int32_t>(v.x + v.width), static_cast<int32_t>(v.y + v.height)};
  if (!rects || count == 0) {
    rects = &whole;
    count = 1;
  }
  // Only the viewport is cleared, also of the given rectangles.
  for (uint32_t i = 0; i < count; i++) {
    TD3DRect r{std::max(rects[i].left, whole.left), std::max(rects[i].top, whole.top),
               std::min(rects[i].right, whole.right), std::min(rects[i].bottom, whole.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) continue;
    const TLastClear now{d_target, d_depth, r, colour | depth, color, stencil, z, d_writes};
    const TLastClear& last = d_last_clear;
    if (count == 1 && last.writes == d_writes && last.target == now.target &&
        last.depth == now.depth && last.mask == now.mask && last.color == color &&
        last.stencil == stencil && last.z == z && last.rect.left == r.left &&
        last.rect.top == r.top && last.rect.right == r.right && last.rect.bottom == r.bottom)
      return kD3D_Ok;  // the same pixels again
    if (depth && !d_depth_attached) DeferDepthClear({r, depth, z, stencil});
    const GLbitfield mask = colour | (d_depth_attached ? depth : 0);
    // Past its storage the back buffer holds black, which a black clear of its colour keeps.
    if (mask && (mask != GL_COLOR_BUFFER_BIT || d_target != d_back || (color & 0xFFFFFF) != 0))
      CoverFramebuffer(r);
    ClearRect(r, mask);
    if (count == 1)
      d_last_clear = {now.target, now.depth, r, now.mask, color, stencil, z, d_writes};
  }
  return kD3D_Ok;
}

void GLDevice::ClearRect(const TD3DRect& r, GLbitfield mask) {
  if (!mask) return;
  Written();
  glDepthMask(GL_TRUE);
  // A rectangle that holds the whole colour target holds the whole framebuffer: cleared
  // without the scissor, which a software rasterizer clears at once instead of drawing.
  const bool whole = d_target && r.left <= 0 && r.top <= 0 &&
                     r.right >= static_cast<int32_t>(d_target->s_width) &&
                     r.bottom >= static_cast<int32_t>(d_target->s_height);
  if (!whole) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  // The alpha that a target keeps at one is written too, with one: the same pixels, which a
  // software rasterizer clears at once instead of drawing them through a masked write.
  const bool opaque =
      (mask & GL_COLOR_BUFFER_BIT) && d_target->s_kind != TSurfaceKind::TextureLevel;
  if (opaque) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClear(mask);
  if (opaque) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  if (!whole) glDisable(GL_SCISSOR_TEST);
  glDepthMask(d_rs[kRS_ZWriteEnable] ? GL_TRUE : GL_FALSE);
}

// A clear hides the earlier ones inside its rectangle, so a clear made every frame keeps one.
void GLDevice::DeferDepthClear(const GLSurface::TPendingClear& clear) {
  constexpr size_t kMostPending = 64;
  auto& pending = d_depth->s_pending_clears;
  std::erase_if(pending, [&](const GLSurface::TPendingClear& p) {
    return (p.mask & ~clear.mask) == 0 && p.rect.left >= clear.rect.left &&
           p.rect.top >= clear.rect.top && p.rect.right <= clear.rect.right &&
           p.rect.bottom <= clear.rect.bottom;
  });
  pending.push_back(clear);
  if (pending.size() > kMostPending) AttachDepth();
}

void GLDevice::AttachDepth() {
  d_depth_attached = true;
  AttachTarget();
  for (const GLSurface::TPendingClear& p : d_depth->s_pending_clears) {
    CoverFramebuffer(p.rect);
    glClearDepth(p.z);
    glClearStencil(static_cast<GLint>(p.stencil));
    ClearRect(p.rect, p.mask);
  }
  d_depth->s_pending_clears.clear();
}

// The back buffer, its resolve copy and its depth are stored from the top left only as far as
// they were used: past that they hold what a new back buffer holds (black, alpha one; depth as a
// new depth buffer holds it). Once a clear, a draw or a copy reaches past it (within the
// surfaces' size), they get larger storage, which takes the old pixels and holds the same beyond
// them; the framebuffers that held the old storage hold the new. The depth keeps up only while
// it is in use (attached, or itself reached): a game that never tests depth keeps its first
// storage, and a depth attached later is brought to the back buffer's before it is drawn with.
void GLDevice::Cover(const GLSurface* s, const TD3DRect& r) {
  if (!s || (s != d_back && s != d_auto_depth) || r.right <= r.left || r.bottom <= r.top) return;
  // Where a present shows the frame, the storage is the surface's size halved a whole number of
  // times, and holds a column and a row that nothing reached unless it is the whole surface: the
  // presenting quad's texture coordinates then only scale by a power of two, and its filter,
  // which wraps around the edges, weighs the same pixels as over the whole surface.
  auto reach = [&](int32_t edge, uint32_t stored, uint32_t size) {
    const auto used = static_cast<uint32_t>(std::clamp<int64_t>(edge, 0, size));
    uint32_t fit = d_headless ? used : size;
    while (fit % 2 == 0 && fit / 2 > used) fit /= 2;
    return std::max(fit, stored);
  };
  const uint32_t w = reach(r.right, d_back->s_stored_width, d_back->s_width);
  const uint32_t h = reach(r.bottom, d_back->s_stored_height, d_back->s_height);
  const bool depth = s == d_auto_depth || (d_depth == d_auto_depth && d_depth_attached);
  bool grown = false;
  for (GLSurface* g : {d_back, d_resolve, depth ? d_auto_depth : nullptr}) {
    if (!g || (g->s_stored_width == w && g->s_stored_height == h)) continue;
    grown = true;
    GLuint from = 0, to = 0;  // framebuffers of the old storage alone and of the new
    GLFn.GenFramebuffers(1, &from);
    GLFn.GenFramebuffers(1, &to);
    const bool colour = g->s_kind == TSurfaceKind::BackBuffer;
    const GLbitfield mask = colour                    ? GL_COLOR_BUFFER_BIT
                            : g->s_format == kFmt_D16 ? GL_DEPTH_BUFFER_BIT
                                                      : GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    auto attach = [&](GLuint framebuffer) {
      GLFn.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      if (colour) return g->AttachColour();
      GLFn.FramebufferRenderbuffer(
          GL_FRAMEBUFFER,
          mask & GL_STENCIL_BUFFER_BIT ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
          GL_RENDERBUFFER, g->s_renderbuffer);
    };
    attach(from);
    const GLuint old_texture = g->s_texture, old_renderbuffer = g->s_renderbuffer;
    const GLint old_w = g->s_stored_width, old_h = g->s_stored_height;
    g->s_texture = g->s_renderbuffer = 0;
    g->Store(w, h);
    attach(to);
    if (colour) {
      const GLfloat black[4] = {0, 0, 0, 1};
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      GLFn.ClearBufferfv(GL_COLOR, 0, black);
    }
    GLFn.BindFramebuffer(GL_READ_FRAMEBUFFER, from);
    GLFn.BlitFramebuffer(0, 0, old_w, old_h, 0, 0, old_w, old_h, mask, GL_NEAREST);
    if (old_texture) glDeleteTextures(1, &old_texture);
    if (old_renderbuffer) GLFn.DeleteRenderbuffers(1, &old_renderbuffer);
    GLFn.DeleteFramebuffers(1, &from);
    GLFn.DeleteFramebuffers(1, &to);
    if (g->s_fbo) attach(g->s_fbo);
  }
  if (grown) AttachTarget();
}

// The framebuffer drawn into reaches only as far as the storage of each surface it holds.
void GLDevice::CoverFramebuffer(const TD3DRect& r) {
  Cover(d_target, r);
  if (d_depth_attached) Cover(d_depth, r);
}

GLuint GLDevice::ReadableBackBuffer() {
  if (!d_resolve) return d_back->ReadFramebuffer();
  GLuint w = d_back->s_stored_width, h = d_back->s_stored_height;
  GLuint from = d_back->ReadFramebuffer(), to = d_resolve->ReadFramebuffer();
  GLFn.BindFramebuffer(GL_READ_FRAMEBUFFER, from);
  GLFn.BindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  GLFn.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  return d_resolve->ReadFramebuffer();
}

TD3DResult GLDevice::Present(const TD3DRect* src, const TD3DRect* dest, void*, const void*) {
  Flush();
  MakeCurrent();
  int ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(d_window, &ww, &wh);
  TD3DRect s = src ? *src
                   : TD3DRect{0, 0, static_cast<int32_t>(d_back->s_width),
                              static_cast<int32_t>(d_back->s_height)};
  TD3DRect d = dest ? *dest : TD3DRect{0, 0, ww, wh};
  if (d_headless) {
    // No one can see the window: the frame stays in the back buffer alone, and the next one
    // is prepared while this one is still being drawn.
    SDL_GL_SwapWindow(d_window);
    LimitFramesInFlight();
    return kD3D_Ok;
  }
  Cover(d_back, s);
  GLSurface* shown = d_back;
  if (d_resolve) {
    ReadableBackBuffer();
    shown = d_resolve;
  }
  GLFn.BindFramebuffer(GL_FRAMEBUFFER, 0);
  glDrawBuffer(GL_BACK);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (d.left > 0 || d.top > 0 || d.right < ww || d.bottom < wh) {  // bars around the frame
    float c[4];
    ColorOf(d_fill, c);
    glClearColor(c[0], c[1], c[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The frame is drawn as one textured quad: a copy would wait for the drawing to finish, a
  // quad lets the next frame be prepared meanwhile.
  bool same = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  if (d_program_bound) GLFn.UseProgram(0);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_FOG);
  glDisable(GL_LIGHTING);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, ww, wh);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, ww, wh, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBindTexture(GL_TEXTURE_2D, shown->s_texture);
  GLint filter = same ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  float bw = static_cast<float>(shown->s_stored_width),
        bh = static_cast<float>(shown->s_stored_height);
  const float quad[16] = {float(d.left),  float(d.top),    s.left / bw,  s.top / bh,
                          float(d.right), float(d.top),    s.right / bw, s.top / bh,
                          float(d.right), float(d.bottom), s.right / bw, s.bottom / bh,
                          float(d.left),  float(d.bottom), s.left / bw,  s.bottom / bh};
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 16, quad);
  glTexCoordPointer(2, GL_FLOAT, 16, quad + 2);
  glDrawArrays(GL_QUADS, 0, 4);
  glPopClientAttrib();
  glPopAttrib();
  if (d_program_bound) GLFn.UseProgram(d_program_bound);
  d_transforms_dirty = true;
  SDL_GL_SwapWindow(d_window);
  LimitFramesInFlight();
  d_target_dirty = true;
  return kD3D_Ok;  // an OpenGL device is never lost
}

// As a swap chain does, lets the frames just presented be drawn while the next one is
// prepared, but no more than kFramesInFlight of them: a driver that never makes a swap wait (no
// one sees the window) neither queues frames without bound nor counts frames it has not drawn.
void GLDevice::LimitFramesInFlight() {
  d_unflushed = 0;
  if (!GLFn.FenceSync) {
    glFinish();
    return;
  }
  if (GLsync oldest = d_frame_fences[0]) {
    constexpr GLuint64 kSecond = 1000000000;
    while (GLFn.ClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond) == GL_TIMEOUT_EXPIRED) {
    }
    GLFn.DeleteSync(oldest);
  }
  std::copy(d_frame_fences + 1, d_frame_fences + kFramesInFlight, d_frame_fences);
  d_frame_fences[kFramesInFlight - 1] = GLFn.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
}

TD3DResult GLDevice::Reset(TD3DPresentParams& params) {
  Flush();
  MakeCurrent();
  auto& seams = D3D8_Seams();
  if (seams.refuse_device && seams.refuse_device(0, params)) return kD3D_DeviceLost;
  ReleaseBackBuffer();
  if (!MakeBackBuffer(params)) {
    ReleaseBackBuffer();
    TD3DPresentParams plain = params;
    plain.multisample = 0;
    MakeBackBuffer(plain);  // keep a usable device
    InitState();
    return kD3D_InvalidCall;
  }
  InitState();
  return kD3D_Ok;
}

TD3DResult GLDevice::GetDeviceCaps(TD3DCaps& caps) {
  MakeCurrent();
  caps = {};
  caps.raster_caps = kRaster_FogTable | kRaster_FogVertex;
  if (d_lit.Name()) caps.raster_caps |= kRaster_FogRange;
  caps.max_texture_width = caps.max_texture_height = static_cast<uint32_t>(d_max_texture);
  caps.max_primitive_count = 0xFFFFF;
  caps.max_vertex_index = 0xFFFFFF;
  GLint fixed_lights = 8;
  glGetIntegerv(GL_MAX_LIGHTS, &fixed_lights);
  caps.max_active_lights =
      d_lit.Name() ? GLLitProgram::kMaxLights : static_cast<uint32_t>(fixed_lights);
  if (D3D8_Seams().edit_caps) D3D8_Seams().edit_caps(caps);
  return kD3D_Ok;
}
