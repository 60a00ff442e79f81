#pragma once
// The renderer's shaders, written once in the common subset of GLSL 3.30 core and GLSL ES
// 3.00; the #version line (and the precision lines GLES needs) is put in front per target.

#include <string>

#include "platform/render/gl_api.h"

namespace engine {

enum class GlProfile { Core33, Es3 };

struct ShaderText {
    const char* vertex;
    const char* fragment;
    const char* vertex_chunk = nullptr;  // shared code put before the vertex shader
};

extern const ShaderText kMeshShader;           // lit, textured, fogged, shadowed instanced meshes
extern const ShaderText kShadowShader;         // depth only, from the light
extern const ShaderText kSkinnedMeshShader;    // kMeshShader's look on a skinned mesh
extern const ShaderText kSkinnedShadowShader;  // a skinned mesh's depth from the light
extern const ShaderText kSkyShader;            // full-screen sky (panorama or gradient)
extern const ShaderText kBillboardShader;      // camera-facing effect quads
extern const ShaderText kCanvasShader;         // the screen overlay in pixels

// Compiles and links one program for `profile`; 0 with the compiler's message on failure.
GLuint build_program(GlProfile profile, const ShaderText& text, const char* name,
                     std::string& error);

}  // namespace engine
