#pragma once
// The first lines of every shader: GLSL 3.30 core on the desktop, GLSL ES 3.00 for WebGL2 in
// the browser (same language otherwise, so the shader files are shared).
namespace rv {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kGlslHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision "
                                           "highp sampler2D;\nprecision highp sampler2DShadow;\n";
#else
inline constexpr const char* kGlslHeader = "#version 330 core\n";
#endif

} // namespace rv
