// The device's shaders: one source built three times, plain (texture times diffuse, for Gouraud
// and for flat shading) and lit (the imitated device's vertex lighting and fog on top of it).
#include <cmath>
#include <cstring>
#include <string>

#include "platform/d3d8/D3D8_Internal.h"

namespace {

const char* const kVertex = R"(
#ifdef LIT
uniform vec4 lit;             // lighting on, colour from the vertex, normals normalized
uniform vec4 material[4];     // ambient, diffuse, emissive; the global ambient light
uniform int light_count;
uniform vec4 light_position[MAX_LIGHTS];     // eye space; w 0: xyz points towards the light
uniform vec4 light_diffuse[MAX_LIGHTS];
uniform vec4 light_ambient[MAX_LIGHTS];
uniform vec4 light_attenuation[MAX_LIGHTS];  // constant, linear, quadratic; range
uniform vec4 light_spot[MAX_LIGHTS];         // the spot's direction; its falloff
uniform vec4 light_cone[MAX_LIGHTS];         // cosines of half the inner and the outer cone
uniform vec4 fog;                            // end, 1 / (end - start), kind, projection gives w
varying float fog_distance;

vec4 Light(vec3 p) {
  vec4 source = lit.y > 0.5 ? gl_Color : material[1];
  vec3 n = gl_NormalMatrix * gl_Normal;
  if (lit.z > 0.5 && dot(n, n) > 0.0) n = normalize(n);
  vec3 ambient = material[3].rgb, diffuse = vec3(0.0);
  for (int i = 0; i < MAX_LIGHTS; i++) {
    if (i >= light_count) break;
    vec3 l = light_position[i].xyz;
    float a = 1.0;
    if (light_position[i].w != 0.0) {
      l -= p;
      float d = length(l);
      vec4 k = light_attenuation[i];
      if (d > k.w) continue;  // beyond the light's range
      if (d > 0.0) l /= d;
      float den = k.x + k.y * d + k.z * d * d;
      if (den > 0.0) a = 1.0 / den;
      float rho = dot(light_spot[i].xyz, -l);
      if (rho <= light_cone[i].y) continue;
      if (rho <= light_cone[i].x)
        a *= pow((rho - light_cone[i].y) / (light_cone[i].x - light_cone[i].y), light_spot[i].w);
    }
    ambient += light_ambient[i].rgb * a;
    diffuse += light_diffuse[i].rgb * (a * max(dot(n, l), 0.0));
  }
  return vec4(material[2].rgb + material[0].rgb * ambient + source.rgb * diffuse, source.a);
}
#endif

uniform vec2 modulate;  // how much of the colour the texture is multiplied by (rgb, alpha)
#ifdef SMOOTH
varying vec4 colour;
#endif

void main() {
  gl_Position = ftransform();
  vec4 c = gl_Color;
#ifdef LIT
  vec4 p = gl_ModelViewMatrix * gl_Vertex;
  if (lit.x > 0.5) c = Light(p.xyz);
  if (fog.z == 3.0) fog_distance = length(p.xyz);
  else if (fog.z == 1.0 && fog.w < 0.5) fog_distance = gl_Position.z / gl_Position.w * 0.5 + 0.5;
  else fog_distance = p.z;
#endif
  // Mixed here rather than per pixel: the mix is linear in the colour, so interpolating it
  // gives the same factor, and flat shading still takes the first vertex's.
  c = mix(vec4(1.0), c, modulate.xxxy);
  gl_FrontColor = c;
  gl_BackColor = c;
#ifdef SMOOTH
  colour = c;
#endif
  gl_TexCoord[0] = gl_MultiTexCoord0;
}
)";

const char* const kFragment = R"(
uniform sampler2D tex;
#ifdef SMOOTH
// Gouraud shading reads the colour as a varying of its own: a software rasterizer draws texture
// times colour on its fast path only when the texture coordinate is its first input, and the
// built-in colour comes before it (flat shading needs the built-in one).
varying vec4 colour;
#define COLOUR colour
#else
#define COLOUR gl_Color
#endif
#ifdef LIT
uniform vec4 fog;
varying float fog_distance;
#endif

void main() {
  vec4 c = texture2D(tex, gl_TexCoord[0].xy) * COLOUR;
#ifdef LIT
  if (fog.z > 0.0)
    c.rgb = mix(gl_Fog.color.rgb, c.rgb, clamp((fog.x - fog_distance) * fog.y, 0.0, 1.0));
#endif
  gl_FragColor = c;
}
)";

GLuint Compile(GLenum type, const char* defines, const char* body) {
  const char* parts[] = {"#version 120\n", defines, body};
  GLuint s = GLFn.CreateShader(type);
  GLFn.ShaderSource(s, 3, parts, nullptr);
  GLFn.CompileShader(s);
  GLint ok = 0;
  GLFn.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  GLFn.DeleteShader(s);
  return 0;
}

// v' = v M of a row vector (x, y, z, w).
void Transform(const TD3DMatrix& m, const float v[4], float out[4]) {
  for (int j = 0; j < 4; j++)
    out[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
}

void Normalize(float v[3]) {
  float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len > 0)
    for (int i = 0; i < 3; i++) v[i] /= len;
}

}  // namespace

GLuint GL_BuildProgram(const char* defines) {
  GLuint vs = Compile(GL_VERTEX_SHADER, defines, kVertex);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, kFragment);
  GLuint program = 0;
  if (vs && fs) {
    program = GLFn.CreateProgram();
    GLFn.AttachShader(program, vs);
    GLFn.AttachShader(program, fs);
    GLFn.LinkProgram(program);
    GLint ok = 0;
    GLFn.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      GLFn.DeleteProgram(program);
      program = 0;
    }
  }
  if (vs) GLFn.DeleteShader(vs);
  if (fs) GLFn.DeleteShader(fs);
  if (program) {
    GLFn.UseProgram(program);
    GLFn.Uniform1i(GLFn.GetUniformLocation(program, "tex"), 0);
    GLFn.UseProgram(0);
  }
  return program;
}

bool GLLitProgram::Make() {
  const std::string defines =
      "#define LIT\n#define MAX_LIGHTS " + std::to_string(kMaxLights) + "\n";
  l_name = GL_BuildProgram(defines.c_str());
  if (!l_name) return false;
  auto at = [&](const char* name) { return GLFn.GetUniformLocation(l_name, name); };
  l_modulate = at("modulate");
  l_lit = at("lit");
  l_fog = at("fog");
  l_material = at("material");
  l_count = at("light_count");
  l_position = at("light_position");
  l_diffuse = at("light_diffuse");
  l_ambient = at("light_ambient");
  l_attenuation = at("light_attenuation");
  l_spot = at("light_spot");
  l_cone = at("light_cone");
  std::memset(l_sent, 0xFF, sizeof l_sent);  // not a number: the first values always go
  return true;
}

void GLLitProgram::Free() {
  if (l_name) GLFn.DeleteProgram(l_name);
  l_name = 0;
}

void GLLitProgram::SetMode(const float modulate[2], const float lit[4], const float fog[4]) {
  float now[10];
  std::memcpy(now, modulate, 2 * sizeof(float));
  std::memcpy(now + 2, lit, 4 * sizeof(float));
  std::memcpy(now + 6, fog, 4 * sizeof(float));
  if (std::memcmp(now, l_sent, sizeof now) == 0) return;
  GLFn.Uniform2fv(l_modulate, 1, modulate);
  GLFn.Uniform4fv(l_lit, 1, lit);
  GLFn.Uniform4fv(l_fog, 1, fog);
  std::memcpy(l_sent, now, sizeof now);
}

void GLLitProgram::SetLights(const TD3DMaterial& m, uint32_t ambient,
                             const std::map<uint32_t, TD3DLight>& lights,
                             const std::map<uint32_t, bool>& on, const TD3DMatrix& view) {
  const float material[16] = {m.ambient.r,
                              m.ambient.g,
                              m.ambient.b,
                              m.ambient.a,
                              m.diffuse.r,
                              m.diffuse.g,
                              m.diffuse.b,
                              m.diffuse.a,
                              m.emissive.r,
                              m.emissive.g,
                              m.emissive.b,
                              m.emissive.a,
                              ((ambient >> 16) & 0xFF) / 255.0f,
                              ((ambient >> 8) & 0xFF) / 255.0f,
                              (ambient & 0xFF) / 255.0f,
                              1.0f};
  GLFn.Uniform4fv(l_material, 4, material);
  float position[kMaxLights][4], diffuse[kMaxLights][4], amb[kMaxLights][4];
  float attenuation[kMaxLights][4], spot[kMaxLights][4], cone[kMaxLights][4];
  int n = 0;
  for (const auto& [index, l] : lights) {
    auto enabled = on.find(index);
    if (enabled == on.end() || !enabled->second || n == kMaxLights) continue;
    const float direction[4] = {l.direction.x, l.direction.y, l.direction.z, 0};
    float eye_direction[4];
    Transform(view, direction, eye_direction);
    Normalize(eye_direction);
    if (l.type == kLight_Directional) {
      for (int i = 0; i < 3; i++) position[n][i] = -eye_direction[i];
      position[n][3] = 0;
    } else {
      const float p[4] = {l.position.x, l.position.y, l.position.z, 1};
      Transform(view, p, position[n]);
    }
    std::memcpy(diffuse[n], &l.diffuse, sizeof diffuse[n]);
    std::memcpy(amb[n], &l.ambient, sizeof amb[n]);
    const float k[4] = {l.attenuation0, l.attenuation1, l.attenuation2, l.range};
    std::memcpy(attenuation[n], k, sizeof k);
    std::memcpy(spot[n], eye_direction, 3 * sizeof(float));
    spot[n][3] = l.falloff;
    // Outside a spot light every direction lies inside the inner cone.
    bool is_spot = l.type == kLight_Spot;
    cone[n][0] = is_spot ? std::cos(l.theta / 2) : -2.0f;
    cone[n][1] = is_spot ? std::cos(l.phi / 2) : -3.0f;
    cone[n][2] = cone[n][3] = 0;
    n++;
  }
  GLFn.Uniform1i(l_count, n);
  if (n == 0) return;
  GLFn.Uniform4fv(l_position, n, &position[0][0]);
  GLFn.Uniform4fv(l_diffuse, n, &diffuse[0][0]);
  GLFn.Uniform4fv(l_ambient, n, &amb[0][0]);
  GLFn.Uniform4fv(l_attenuation, n, &attenuation[0][0]);
  GLFn.Uniform4fv(l_spot, n, &spot[0][0]);
  GLFn.Uniform4fv(l_cone, n, &cone[0][0]);
}
