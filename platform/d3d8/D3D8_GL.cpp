/*
 * Resolves OpenGL functions through SDL into one global table, GLFn, through which the layer calls
 * them. SDL needs a current context for these lookups, so one must exist first. Required names
 * decide the result, while the provoking-vertex and fence calls are optional and leave it
 * unchanged.
 */
#include "platform/d3d8/D3D8_GL.h"

#include <SDL2/SDL.h>

TGLEntryPoints GLFn;

bool GL_LoadEntryPoints() {
  // The pointer comes in by reference, so its own declared type drives the cast, and a failed
  // lookup stores null.
  auto get = [](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
    return fn != nullptr;
  };
  // The chain stops at the first name not found, so later members keep their previous values, null
  // on a first call.
  bool ok =
      get(GLFn.GenFramebuffers, "glGenFramebuffers") &&
      get(GLFn.DeleteFramebuffers, "glDeleteFramebuffers") &&
      get(GLFn.BindFramebuffer, "glBindFramebuffer") &&
      get(GLFn.FramebufferTexture2D, "glFramebufferTexture2D") &&
      get(GLFn.FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
      get(GLFn.CheckFramebufferStatus, "glCheckFramebufferStatus") &&
      get(GLFn.GenRenderbuffers, "glGenRenderbuffers") &&
      get(GLFn.DeleteRenderbuffers, "glDeleteRenderbuffers") &&
      get(GLFn.BindRenderbuffer, "glBindRenderbuffer") &&
      get(GLFn.RenderbufferStorage, "glRenderbufferStorage") &&
      get(GLFn.RenderbufferStorageMultisample, "glRenderbufferStorageMultisample") &&
      get(GLFn.BlitFramebuffer, "glBlitFramebuffer") && get(GLFn.GenBuffers, "glGenBuffers") &&
      get(GLFn.DeleteBuffers, "glDeleteBuffers") && get(GLFn.BindBuffer, "glBindBuffer") &&
      get(GLFn.BufferData, "glBufferData") && get(GLFn.BufferSubData, "glBufferSubData") &&
      get(GLFn.CreateShader, "glCreateShader") && get(GLFn.ShaderSource, "glShaderSource") &&
      get(GLFn.CompileShader, "glCompileShader") && get(GLFn.GetShaderiv, "glGetShaderiv") &&
      get(GLFn.DeleteShader, "glDeleteShader") && get(GLFn.CreateProgram, "glCreateProgram") &&
      get(GLFn.AttachShader, "glAttachShader") && get(GLFn.LinkProgram, "glLinkProgram") &&
      get(GLFn.GetProgramiv, "glGetProgramiv") && get(GLFn.DeleteProgram, "glDeleteProgram") &&
      get(GLFn.UseProgram, "glUseProgram") &&
      get(GLFn.GetUniformLocation, "glGetUniformLocation") && get(GLFn.Uniform1i, "glUniform1i") &&
      get(GLFn.Uniform2f, "glUniform2f") && get(GLFn.Uniform2fv, "glUniform2fv") &&
      get(GLFn.Uniform4fv, "glUniform4fv") && get(GLFn.ClearBufferfv, "glClearBufferfv");
  get(GLFn.ProvokingVertex, "glProvokingVertex");
  // Some platforms return a non-null address even for unsupported functions, hence the extension
  // check first. FenceSync alone then tells whether fences are usable: ClientWaitSync may stay set
  // when DeleteSync is missing.
  if (!SDL_GL_ExtensionSupported("GL_ARB_sync") ||
      !(get(GLFn.FenceSync, "glFenceSync") && get(GLFn.ClientWaitSync, "glClientWaitSync") &&
        get(GLFn.DeleteSync, "glDeleteSync")))
    GLFn.FenceSync = nullptr;
  return ok;
}
