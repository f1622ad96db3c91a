#pragma once
// GLSL sources of the renderer and a helper that builds a program from them.
#include <epoxy/gl.h>

namespace engine::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kBackgroundVertex;
extern const char* const kBackgroundFragment;
extern const int kBackgroundBands;  // built with BANDS defined to it

// Compiles and links with the given #define lines; on failure logs the compiler's message and
// returns 0.
GLuint buildProgram(const char* vertex, const char* fragment, const char* label,
                    const char* defines = "");

}  // namespace engine::shaders
