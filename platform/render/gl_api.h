/*
 * Turns one macro list into typed function pointers, so a GL call is listed once and its pointer
 * type and variable both follow from that entry. Each pointer starts out null, and load has to
 * succeed before the first call through it: GlRenderer::create runs load before it builds a
 * renderer and gives up when it fails, while FrameGrab asks loaded first. The pointers are shared
 * by the whole program, not kept per context or per renderer. A call added to the list must exist
 * in both GL 3.3 core and ES 3.0, or load turns down one kind of context.
 */
#pragma once
// The OpenGL entry points the renderer uses: the common subset of OpenGL 3.3 core and
// OpenGL ES 3.0, loaded at run time through the window's loader (SDL_GL_GetProcAddress), so
// nothing links against a GL library and the same code serves desktop and Android. Called
// as gl::Clear(...), gl::DrawElements(...).

#include <GL/glcorearb.h>

#include <string>

namespace engine::gl {

// X(return type, name without "gl", parameter list)
#define SNIPER_GL_FUNCTIONS(X)                                                                  \
    X(const GLubyte*, GetString, (GLenum name))                                                 \
    X(void, GetIntegerv, (GLenum pname, GLint * data))                                          \
    X(GLenum, GetError, (void))                                                                 \
    X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h))                                 \
    X(void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h))                                  \
    X(void, Clear, (GLbitfield mask))                                                           \
    X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                           \
    X(void, Enable, (GLenum cap))                                                               \
    X(void, Disable, (GLenum cap))                                                              \
    X(void, DepthFunc, (GLenum func))                                                           \
    X(void, DepthMask, (GLboolean flag))                                                        \
    X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a))                    \
    X(void, CullFace, (GLenum mode))                                                            \
    X(void, FrontFace, (GLenum mode))                                                           \
    X(void, BlendFuncSeparate, (GLenum sc, GLenum dc, GLenum sa, GLenum da))                    \
    X(void, PolygonOffset, (GLfloat factor, GLfloat units))                                     \
    X(void, ReadPixels,                                                                         \
      (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels))       \
    X(void, PixelStorei, (GLenum pname, GLint param))                                           \
    X(void, Finish, (void))                                                                     \
    X(void, GenTextures, (GLsizei n, GLuint * textures))                                        \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures))                                \
    X(void, BindTexture, (GLenum target, GLuint texture))                                       \
    X(void, ActiveTexture, (GLenum texture))                                                    \
    X(void, TexImage2D,                                                                         \
      (GLenum target, GLint level, GLint internalformat, GLsizei w, GLsizei h, GLint border,    \
       GLenum format, GLenum type, const void* pixels))                                         \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param))                          \
    X(void, GenerateMipmap, (GLenum target))                                                    \
    X(void, GenSamplers, (GLsizei n, GLuint * samplers))                                        \
    X(void, DeleteSamplers, (GLsizei n, const GLuint* samplers))                                \
    X(void, BindSampler, (GLuint unit, GLuint sampler))                                         \
    X(void, SamplerParameteri, (GLuint sampler, GLenum pname, GLint param))                     \
    X(void, GenBuffers, (GLsizei n, GLuint * buffers))                                          \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers))                                  \
    X(void, BindBuffer, (GLenum target, GLuint buffer))                                         \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))       \
    X(void, BufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data)) \
    X(void, BindBufferRange,                                                                    \
      (GLenum target, GLuint index, GLuint buffer, GLintptr offset, GLsizeiptr size))           \
    X(GLuint, GetUniformBlockIndex, (GLuint program, const GLchar* name))                       \
    X(void, UniformBlockBinding, (GLuint program, GLuint block, GLuint binding))                \
    X(void, GenVertexArrays, (GLsizei n, GLuint * arrays))                                      \
    X(void, DeleteVertexArrays, (GLsizei n, const GLuint* arrays))                              \
    X(void, BindVertexArray, (GLuint array))                                                    \
    X(void, EnableVertexAttribArray, (GLuint index))                                            \
    X(void, VertexAttribPointer,                                                                \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,             \
       const void* pointer))                                                                    \
    X(void, VertexAttribDivisor, (GLuint index, GLuint divisor))                                \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count))                              \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices))       \
    X(void, DrawArraysInstanced, (GLenum mode, GLint first, GLsizei count, GLsizei instances))  \
    X(void, DrawElementsInstanced,                                                              \
      (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances))        \
    X(GLuint, CreateShader, (GLenum type))                                                      \
    X(void, ShaderSource,                                                                       \
      (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length))         \
    X(void, CompileShader, (GLuint shader))                                                     \
    X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint * params))                         \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei size, GLsizei * length, GLchar * log))    \
    X(void, DeleteShader, (GLuint shader))                                                      \
    X(GLuint, CreateProgram, (void))                                                            \
    X(void, AttachShader, (GLuint program, GLuint shader))                                      \
    X(void, LinkProgram, (GLuint program))                                                      \
    X(void, GetProgramiv, (GLuint program, GLenum pname, GLint * params))                       \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei size, GLsizei * length, GLchar * log))  \
    X(void, DeleteProgram, (GLuint program))                                                    \
    X(void, UseProgram, (GLuint program))                                                       \
    X(GLint, GetUniformLocation, (GLuint program, const GLchar* name))                          \
    X(void, Uniform1i, (GLint location, GLint v0))                                              \
    X(void, Uniform1f, (GLint location, GLfloat v0))                                            \
    X(void, Uniform2f, (GLint location, GLfloat v0, GLfloat v1))                                \
    X(void, Uniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2))                    \
    X(void, Uniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3))        \
    X(void, UniformMatrix4fv,                                                                   \
      (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))               \
    X(void, GenFramebuffers, (GLsizei n, GLuint * framebuffers))                                \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* framebuffers))                        \
    X(void, BindFramebuffer, (GLenum target, GLuint framebuffer))                               \
    X(void, FramebufferTexture2D,                                                               \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level))        \
    X(GLenum, CheckFramebufferStatus, (GLenum target))                                          \
    X(void, DrawBuffers, (GLsizei n, const GLenum* bufs))                                       \
    X(void, ReadBuffer, (GLenum src))

// For the entry X(void, Clear, (GLbitfield mask)) this writes a pointer type ClearFn, taking a
// GLbitfield and returning void, and a variable Clear of that type set to null. The parameter list
// comes in its own parentheses, which keep its commas from splitting the macro's arguments:
// ReadPixels has seven parameters, yet X still gets three arguments. APIENTRY gives the pointer
// the calling convention of the GL library, which on 32-bit Windows differs from the usual
// default; a call with the wrong one would upset the stack there.
#define SNIPER_GL_DECLARE(ret, name, params) \
    using name##Fn = ret(APIENTRY*) params;  \
    inline name##Fn name = nullptr;
// Inline makes each variable one object for the whole program, although every source file that
// includes this header defines it; with static instead, each file would hold null copies of its
// own and load could fill only those it sees. The loader returns an untyped pointer, so the
// compiler cannot check an entry against the driver: a wrong type or order in the list would show
// only when the call is made. The declaring macro goes away afterwards, while SNIPER_GL_FUNCTIONS
// stays defined, so other code can expand the same list with another X and stay in step with these
// pointers.
SNIPER_GL_FUNCTIONS(SNIPER_GL_DECLARE)
#undef SNIPER_GL_DECLARE

using ProcLoader = void* (*)(const char* name);

// Fills every entry point through `loader`. False (with the first missing name in
// `error`) when the context lacks one.
bool load(ProcLoader loader, std::string& error);
// Lets code that may run without a window find out whether the pointers can be called.
// FrameGrab::take_from_gl tests it before its first GL call and returns false instead of calling
// through a null pointer. The renderer does not ask: create returns no object when load fails, so
// its methods can count on the pointers. Filled pointers do not make a context current; GL calls
// still act on the context that is current on the calling thread.
bool loaded();

}  // namespace engine::gl
