/*
 * Paints the user interface into an offscreen GL target and returns the pixels as an opaque
 * picture. One context and one painter are made on the first capture and reused by later ones.
 * Each capture makes that context current, sizes and clears the target, blits the scene picture if
 * a usable one is given, paints the UI over it and reads the result back.
 */
#include "engine/ui/UiScreenshot.h"

#include "engine/ui/OffscreenGl.h"
#include "engine/ui/UiPainter.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace rv {

namespace {

struct Capture {
    std::unique_ptr<OffscreenGl> gl;
    std::unique_ptr<UiPainter> painter;
    std::string error;
    bool tried = false;
    std::size_t drawCalls = 0;
};

// Kept for the life of the process: tearing down a GL context from a static destructor can
// run after the driver has unloaded.
Capture& state() {
    static Capture* c = new Capture();
    return *c;
}

// Copies a picture into the bound draw framebuffer through a texture and a blit.
void drawPicture(const Image& picture, int width, int height) {
    std::vector<std::uint8_t> flipped(picture.rgba.size());
    std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    // Picture rows run top to bottom while GL takes the first row as the bottom one, so the rows
    // are reversed: of 4 rows, row 0 is filled from row 3.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(&flipped[static_cast<std::size_t>(y) * row], &picture.rgba[static_cast<std::size_t>(picture.height - 1 - y) * row], row);
    GLint drawFbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFbo));
    glBlitFramebuffer(0, 0, picture.width, picture.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    // GL_FRAMEBUFFER sets the read and the draw binding together, so reading also goes back to the
    // target instead of framebuffer 0 bound above.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawFbo));
}

} // namespace

std::optional<Image> UiScreenshot::capture(const Engine& engine, int width, int height, std::string* error,
                                           const Image* scene) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        if (error) *error = "screenshot size must be 1..8192 pixels each way";
        return std::nullopt;
    }
    Capture& c = state();
    // A failed creation is not repeated: `tried` stays set, and later captures report the error
    // kept from the first.
    if (!c.gl && !c.tried) {
        c.tried = true;
        c.gl = OffscreenGl::create(width, height, &c.error);
        if (c.gl) c.painter = std::make_unique<UiPainter>();
    }
    if (!c.gl) {
        if (error) *error = "no offscreen OpenGL: " + c.error;
        return std::nullopt;
    }
    c.gl->makeCurrent();
    c.gl->resize(width, height);
    c.gl->clear({0.11f, 0.13f, 0.16f, 1});
    // drawPicture copies rows by the stated size without checking it, so a picture whose byte
    // count does not match is left out and the background stays.
    if (scene && scene->width > 0 && scene->height > 0 &&
        scene->rgba.size() == static_cast<std::size_t>(scene->width) * scene->height * 4)
        drawPicture(*scene, width, height);
    c.painter->paint(engine, width, height);
    c.drawCalls = c.painter->stats().drawCalls;
    Image out = c.gl->readPixels();
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // a screenshot is opaque
    return out;
}

// Zero before the first painted capture; a refused capture leaves the last count as it was.
std::size_t UiScreenshot::lastUiDrawCalls() { return state().drawCalls; }

} // namespace rv
