#pragma once
// Text for the UI: DejaVu Sans (regular and bold) through FreeType, glyphs rasterised once per
// pixel size into shared RGBA atlas pages, and line layout with wrapping inside a box. Small
// sprites share the pages, so a canvas of text, plain rectangles and small pictures is one draw.
#include "engine/core/Math.h"
#include "engine/ui/UiTexture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

enum class TextAlign { Left, Center, Right };
TextAlign textAlignFromName(std::string_view name);

class UiFont {
public:
    /// The process's font (faces opened on first use).
    static UiFont& shared();
    UiFont();
    ~UiFont();
    UiFont(const UiFont&) = delete;
    UiFont& operator=(const UiFont&) = delete;

    /// Whether the font files could be opened (texts draw in the built-in pixel font otherwise).
    bool available() const;
    /// Why the regular face could not be opened, with what to install; empty when it could.
    const std::string& problem() const;

    struct PlacedGlyph {
        Vec2 min, max;  ///< in raster pixels from the box's lower-left corner, y up
        Vec4 uv;        ///< u0, v0 (top), u1, v1 (bottom) in the page
        int page = 0;
    };
    struct Layout {
        std::vector<PlacedGlyph> glyphs;
        Vec2 caret{0.0f};         ///< bottom of the caret after the last character
        float caretHeight = 0;    ///< raster pixels
        int lines = 0;
    };
    /// Lays `text` (UTF-8) out at `pixelSize` inside a box of boxWidth × boxHeight raster
    /// pixels: words wrap at the box width (a word wider than the box breaks between letters),
    /// "\n" starts a line, lines align left, centred or right, the block is centred vertically.
    void layout(std::string_view text, bool bold, int pixelSize, float boxWidth, float boxHeight, TextAlign align,
                Layout& out);

    /// Copies a sprite (at most kMaxSpriteSize each way) into the pages once; false when it is
    /// too big, there is no room or its picture changed since (draw it from its own texture
    /// then; the UI painter uploads a changed picture again). `uv` is its rectangle
    /// in the page (u0, v0 top, u1, v1 bottom).
    bool placeSprite(const UiTexture& sprite, int& page, Vec4& uv);

    /// Atlas pages (RGBA; glyphs are white with their coverage as alpha). Each holds a small
    /// white square for plain quads, and only the rows it has filled so far (UiTexture::rows).
    const std::vector<std::unique_ptr<UiTexture>>& pages() const { return pages_; }
    /// A page to draw plain quads from (its white square); made when there is none yet.
    const UiTexture* whitePage();
    /// Texture coordinates of the white square of a page.
    static Vec2 whiteUv();
    /// Drops every glyph and page when the pages grew past their soft limit (call between frames).
    void trim();

    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPages = 8;
    static constexpr int kMaxSpriteSize = 256;
    static constexpr int kSpritePad = 2;

private:
    /// Room for w × h pixels with `pad` around: the page index (-1: none) and the corner.
    int allocate(int w, int h, int pad, int& x, int& y);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<UiTexture>> pages_;
};

} // namespace rv
