/*
 * Keeps one list of OpenGL functions and expands it with different macros, so the declarations,
 * definitions and loading code stay in step. Here each entry becomes an extern function pointer in
 * this namespace; gl.cpp defines the pointers as null, and load() fills them by asking getProc for
 * each name. They are shared by all code that includes this header. load() must therefore return
 * true before the renderer makes its first call, since calling through an unfilled entry would
 * jump through a null pointer.
 */
#pragma once
// The OpenGL 3.3 core entry points the renderer uses, loaded at run time through the window
// system (SDL_GL_GetProcAddress), so the game needs no loader library and links no libGL.
#include <GL/glcorearb.h>

#include <string>

namespace tess::desktop::gl {

// The argument X is itself a two-parameter macro, applied once to each pair of pointer type and
// function name. Names omit the gl prefix because load() adds it for the lookup:
// X(PFNGLVIEWPORTPROC, Viewport) gives the pointer gl::Viewport, filled from "glViewport". The
// type must belong to that function, as load() casts the untyped address without any check. A new
// line here is enough to declare, define and load a function, but it also makes it required, since
// one null lookup fails the whole load.
#define TESS_GL_FUNCTIONS(X)                                   \
  X(PFNGLVIEWPORTPROC, Viewport)                               \
  X(PFNGLCLEARCOLORPROC, ClearColor)                           \
  X(PFNGLCLEARPROC, Clear)                                     \
  X(PFNGLENABLEPROC, Enable)                                   \
  X(PFNGLDISABLEPROC, Disable)                                 \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                             \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)             \
  X(PFNGLDEPTHMASKPROC, DepthMask)                             \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                             \
  X(PFNGLCULLFACEPROC, CullFace)                               \
  X(PFNGLGETSTRINGPROC, GetString)                             \
  X(PFNGLGETERRORPROC, GetError)                               \
  X(PFNGLFINISHPROC, Finish)                                   \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                           \
  X(PFNGLREADPIXELSPROC, ReadPixels)                           \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                         \
  X(PFNGLGENTEXTURESPROC, GenTextures)                         \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                   \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                         \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                     \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                           \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                     \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                     \
  X(PFNGLCREATESHADERPROC, CreateShader)                       \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                       \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                     \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                         \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)               \
  X(PFNGLDELETESHADERPROC, DeleteShader)                       \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                     \
  X(PFNGLATTACHSHADERPROC, AttachShader)                       \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)           \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                         \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                       \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)             \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                     \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                           \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)           \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                             \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                             \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                             \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                             \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                             \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)               \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                 \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                 \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)           \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                           \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                           \
  X(PFNGLBUFFERDATAPROC, BufferData)                           \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                     \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)         \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray) \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                           \
  X(PFNGLISENABLEDPROC, IsEnabled)                             \
  X(PFNGLGETBOOLEANVPROC, GetBooleanv)

// An entry expands to, for example, extern PFNGLVIEWPORTPROC Viewport; and without the extern each
// source file including this header would define its own pointers, giving duplicate symbols at
// link time.
#define TESS_GL_DECLARE(type, name) extern type name;
TESS_GL_FUNCTIONS(TESS_GL_DECLARE)
#undef TESS_GL_DECLARE

// Loads every entry point through `getProc`; on failure `missing` names the first one absent.
bool load(void* (*getProc)(const char*), std::string& missing);

}  // namespace tess::desktop::gl
