/*
 * Creates and destroys windowless GL contexts on one shared EGL display. A mutex guards the count
 * of live contexts, which decides whether a failed creation may terminate the display. A
 * successful create() leaves the new context current on the calling thread.
 */
#include "engine/render/EglOffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <mutex>

namespace rv {

namespace {
// The display is shared by every context of the process; it is terminated with the last one.
std::mutex g_mutex;
int g_contexts = 0;

// eglGetError() also resets the stored error, so call this straight after the failing call, before
// any other EGL call.
std::string eglErrorText(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
    return buf;
}
} // namespace

std::unique_ptr<EglOffscreenContext> EglOffscreenContext::create(std::string* error) {
    std::lock_guard lock(g_mutex);
    auto fail = [&](const std::string& why) -> std::unique_ptr<EglOffscreenContext> {
        if (error) *error = why;
        return nullptr;
    };
    EGLDisplay dpy = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY) return fail(eglErrorText("eglGetPlatformDisplay(surfaceless)"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor)) return fail(eglErrorText("eglInitialize"));
    // Terminating would invalidate the contexts others still hold on this display, so it happens
    // only when none is counted. The message is built by the caller beforehand, while the error
    // code is still that of the failed step.
    auto failAndRelease = [&](const std::string& why) {
        if (g_contexts == 0) eglTerminate(dpy);
        return fail(why);
    };
    // The bound API is per thread and defaults to OpenGL ES, so this has to come before
    // eglCreateContext for a desktop context.
    if (!eglBindAPI(EGL_OPENGL_API)) return failAndRelease(eglErrorText("eglBindAPI(OpenGL)"));
    // Surfaceless: ask for no surface type at all, or no config matches.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1)
        return failAndRelease(eglErrorText("eglChooseConfig"));
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    if (ctx == EGL_NO_CONTEXT) return failAndRelease(eglErrorText("eglCreateContext(3.3 core)"));
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        eglDestroyContext(dpy, ctx);
        return failAndRelease(eglErrorText("eglMakeCurrent"));
    }
    // Counted only once nothing more in EGL can fail, so each count is matched by one decrement in
    // the destructor.
    ++g_contexts;
    std::unique_ptr<EglOffscreenContext> out(new EglOffscreenContext());
    out->display_ = dpy;
    out->context_ = ctx;
    return out;
}

EglOffscreenContext::~EglOffscreenContext() {
    std::lock_guard lock(g_mutex);
    if (!context_) return;
    // EGL defers destroying a context that is still current, so it is released from this thread
    // first. Another context current here is left alone.
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    --g_contexts;  // the display stays initialised: Mesa keeps its driver loaded for the next context
}

// A context can be current on only one thread at a time, so this fails while another thread holds
// it.
bool EglOffscreenContext::makeCurrent() {
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

} // namespace rv
