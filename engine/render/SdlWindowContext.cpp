/*
 * Opens an SDL2 window with an OpenGL context and passes the context calls on to SDL. create
 * acquires the video subsystem, the window and the context in that order, and the destructor
 * releases them in reverse. A failed step undoes the earlier ones itself, so an object exists only
 * when all three do.
 */
#include "engine/render/SdlWindowContext.h"

#include <SDL.h>

namespace rv {

std::unique_ptr<SdlWindowContext> SdlWindowContext::create(const std::string& title, int width, int height,
                                                           std::string* error) {
    auto fail = [&](const char* what) -> std::unique_ptr<SdlWindowContext> {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video");
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        // The message is built before the cleanup, whose SDL calls could replace the error text.
        auto out = fail("SDL_CreateWindow");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return out;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(window);
    if (!ctx) {
        auto out = fail("SDL_GL_CreateContext(3.3 core)");
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return out;
    }
    std::unique_ptr<SdlWindowContext> out(new SdlWindowContext());
    out->window_ = window;
    out->context_ = ctx;
    return out;
}

SdlWindowContext::~SdlWindowContext() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // counted: the host's own SDL use stays up
}

bool SdlWindowContext::makeCurrent() {
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)) == 0;
}

void SdlWindowContext::drawableSize(int& width, int& height) const {
    // In pixels, which can be more than the window's size on a high-DPI display.
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width, &height);
}

void SdlWindowContext::swapBuffers() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void SdlWindowContext::setSwapInterval(int interval) {
    // A repeated value makes no SDL call. interval_ starts at -2, so a first request for 0 or 1
    // gets through; 2 is passed on as 1, and -1 as 0. SDL applies the interval to the current
    // context.
    if (interval == interval_) return;
    interval_ = interval;
    SDL_GL_SetSwapInterval(interval > 0 ? 1 : 0);
}

} // namespace rv
