#pragma once
// In the browser the engine's desktop GL headers resolve to OpenGL ES 3.0 (WebGL2).
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
// Desktop names with an ES twin.
#ifndef glClearDepth
#define glClearDepth glClearDepthf
#endif
