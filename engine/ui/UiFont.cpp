/*
 * Lays out UTF-8 text as positioned quads and packs the glyph pictures, together with small
 * sprites, into shared square texture pages. layout() breaks the text into lines and looks up each
 * glyph; one not met before is rendered by FreeType, or drawn from the built-in pixel font when no
 * face is loaded, then copied into a page and cached. placeSprite() takes its room from the same
 * allocate(), so text and sprites can share a page. The caches store page indices, so trim()
 * empties them along with the pages, and quads laid out before that go stale.
 */
#include "engine/ui/UiFont.h"

#include "engine/core/Log.h"
#include "engine/ui/BuiltinGlyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace rv {

// The match is case-sensitive, and a name other than "left" or "right", the empty one included,
// gives Center.
TextAlign textAlignFromName(std::string_view name) {
    if (name == "left") return TextAlign::Left;
    if (name == "right") return TextAlign::Right;
    return TextAlign::Center;
}

namespace {

// Debian's fonts-dejavu-core; ROADVANE_FONT_DIR names another folder holding the same two files.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu";
constexpr const char* kRegularFont = "DejaVuSans.ttf";
constexpr const char* kBoldFont = "DejaVuSans-Bold.ttf";
// Empty pixels kept on each side of a glyph, so filtering at its edge does not pick up a
// neighbour.
constexpr int kPad = 1;
constexpr int kMinPixelSize = 4, kMaxPixelSize = 256;

// Decodes one UTF-8 sequence at text[i], advancing i; malformed bytes read as U+FFFD.
char32_t nextCodepoint(std::string_view text, std::size_t& i) {
    // The first byte tells how many follow. Example: E2 82 AC has extra = 2 and starts as 2, then
    // becomes 0x82 and finally 0x20AC, the euro sign.
    unsigned char c = static_cast<unsigned char>(text[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || c >= 0xF8) return 0xFFFD;
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed: i stays on it, so the next call reads it as a start
        // and a cut-off sequence does not swallow the character after it.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return cp;
}

struct GlyphKey {
    std::uint64_t v;
    bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
    std::size_t operator()(GlyphKey k) const { return std::hash<std::uint64_t>()(k.v); }
};
// Face from bit 48, size from bit 32, codepoint below. The size is clamped to kMaxPixelSize first,
// so it cannot spill into the face bits. Example: face 1, size 24, 'A' gives 0x0001001800000041.
GlyphKey makeKey(int face, int px, char32_t cp) {
    return {(static_cast<std::uint64_t>(face) << 48) | (static_cast<std::uint64_t>(px) << 32) | cp};
}

struct Glyph {
    int page = -1;  // -1: nothing to draw (space, or no room left)
    int x = 0, y = 0, w = 0, h = 0;  // in the page, y from the top
    int left = 0, top = 0;           // bearing: from the pen to the bitmap's left and top
    float advance = 0;
};

struct Metrics {
    float ascender = 0, lineHeight = 0;
};

// A page holds its rows from the top down to the lowest one used (new rows are transparent),
// rounded up to 64 rows so it grows seldom.
void holdRows(UiTexture& page, int rows) {
    if (rows <= page.rowsHeld()) return;
    // Asking for 3 rows holds 64 and asking for 65 holds 128, but never more than the page's
    // height.
    rows = std::min(page.height, (rows + 63) / 64 * 64);
    page.pixels.resize(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(rows) * 4, 0);
    page.rows = rows;
}

} // namespace

struct UiFont::Impl {
    FT_Library library = nullptr;
    FT_Face faces[2] = {nullptr, nullptr};
    // The pixel size last set on each face, 0 before the first. FreeType keeps one current size
    // per face, so setSize() must run before metrics are read or a glyph is loaded.
    int faceSize[2] = {0, 0};
    std::string problem;
    std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs;
    // Keyed by face and size. Nothing here refers to a page, so the entries survive trim().
    std::unordered_map<std::uint64_t, Metrics> metrics;
    struct PlacedSprite {
        int page = -1;  // -1: drawn from its own texture (too big, no room, or it changes)
        Vec4 uv{0.0f};
        std::uint64_t version = 0;  // of the picture copied in
    };
    std::unordered_map<std::uint64_t, PlacedSprite> sprites;  // by texture id
    // Shelf packing on the newest page.
    int shelfX = 0, shelfY = 0, shelfH = 0;

    // Needs a loaded face; the built-in font, which layout() numbers 2, must not come here because
    // the arrays have two entries.
    bool setSize(int face, int px) {
        if (faceSize[face] == px) return true;
        if (FT_Set_Pixel_Sizes(faces[face], 0, static_cast<FT_UInt>(px)) != 0) return false;
        faceSize[face] = px;
        return true;
    }
};

UiFont& UiFont::shared() {
    static UiFont font;
    return font;
}

UiFont::UiFont() : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0) {
        impl_->problem = "FreeType could not start: texts are not drawn";
        log(impl_->problem);
        impl_->library = nullptr;
        return;
    }
    const char* dir = std::getenv("ROADVANE_FONT_DIR");
    // A variable that is set but empty counts as not set.
    const std::string folder = dir != nullptr && *dir != '\0' ? dir : kFontDir;
    const char* names[2] = {kRegularFont, kBoldFont};
    for (int i = 0; i < 2; ++i)
        if (const std::string file = folder + "/" + names[i];
            FT_New_Face(impl_->library, file.c_str(), 0, &impl_->faces[i]) != 0) {
            const std::string line = "font file missing: " + file + " (install fonts-dejavu-core)";
            log(line);
            // Both failures are logged, but problem() keeps the first one, so a missing regular
            // font is the one reported.
            if (impl_->problem.empty()) impl_->problem = line;
            // layout() and the destructor test this pointer to tell whether the face can be used.
            impl_->faces[i] = nullptr;
        }
}

UiFont::~UiFont() {
    for (FT_Face f : impl_->faces)
        if (f) FT_Done_Face(f);
    // Comes after the faces: FT_Done_FreeType also destroys the faces still open, so releasing
    // them later would free them twice.
    if (impl_->library) FT_Done_FreeType(impl_->library);
}

// Looks at the regular face alone; a missing bold one is replaced by it in layout().
bool UiFont::available() const { return impl_->faces[0] != nullptr; }

const std::string& UiFont::problem() const { return impl_->problem; }

// The corner shared by the first four pixels, inside the 3 × 3 white square of each page, so
// filtering there blends white with white.
Vec2 UiFont::whiteUv() { return {1.0f / kPageSize, 1.0f / kPageSize}; }

// Does nothing until only one more page may be opened, then drops everything at once. Earlier
// layouts and sprite coordinates name pages that are gone and must be made again. Glyphs and
// sprites that had found no room get another try, since their refusals are forgotten too.
void UiFont::trim() {
    if (pages_.size() < kMaxPages - 1) return;
    pages_.clear();
    impl_->glyphs.clear();
    impl_->sprites.clear();
    impl_->shelfX = impl_->shelfY = impl_->shelfH = 0;
}

const UiTexture* UiFont::whitePage() {
    if (pages_.empty()) {
        int x = 0, y = 0;
        allocate(1, 1, 0, x, y);  // opens the first page, white square included
    }
    return pages_.empty() ? nullptr : pages_.front().get();
}

// Reserves w × h pixels plus pad on each side, and returns the page index with x, y at the inner
// corner, past the padding; -1 when too big or when the pages are used up. Example: a 10 × 12
// glyph with pad 1 on a fresh page lands at (5, 1), moves the shelf on to x = 16 and makes it 14
// high.
int UiFont::allocate(int w, int h, int pad, int& x, int& y) {
    Impl& m = *impl_;
    if (w + 2 * pad >= kPageSize || h + 2 * pad >= kPageSize) return -1;
    auto newPage = [&]() -> bool {
        if (static_cast<int>(pages_.size()) >= kMaxPages) return false;
        auto page = std::make_unique<UiTexture>();
        page->width = page->height = kPageSize;
        page->channels = 4;
        page->rows = 0;
        // Room for the whole page up front, so growing never moves it; only rows in use are touched.
        page->pixels.reserve(static_cast<std::size_t>(kPageSize) * kPageSize * 4);
        holdRows(*page, 3);
        for (int py = 0; py < 3; ++py)
            for (int px = 0; px < 3; ++px)
                for (int c = 0; c < 4; ++c) page->pixels[(static_cast<std::size_t>(py) * kPageSize + px) * 4 + c] = 255;
        pages_.push_back(std::move(page));
        m.shelfX = 4;  // after the white square
        m.shelfY = 0;
        m.shelfH = 4;
        return true;
    };
    // The current shelf, a new shelf, or a new page.
    if (pages_.empty() && !newPage()) return -1;
    // The shelf is full sideways: the next one starts below its tallest item, which is what shelfH
    // has gathered.
    if (m.shelfX + w + 2 * pad > kPageSize) {
        m.shelfY += m.shelfH;
        m.shelfX = 0;
        m.shelfH = 0;
    }
    // Only the newest page is packed, so room left on the page before it stays unused.
    if (m.shelfY + h + 2 * pad > kPageSize && !newPage()) return -1;
    x = m.shelfX + pad;
    y = m.shelfY + pad;
    m.shelfX += w + 2 * pad;
    m.shelfH = std::max(m.shelfH, h + 2 * pad);
    // Callers write straight into the pixels after this, so the rows must exist before returning.
    holdRows(*pages_.back(), m.shelfY + m.shelfH);
    return static_cast<int>(pages_.size()) - 1;
}

// Returns true with the page and coordinates when the sprite can be drawn from a page; false tells
// the caller to use the sprite's own texture, and uv is then left as it was.
bool UiFont::placeSprite(const UiTexture& sprite, int& page, Vec4& uv) {
    Impl& m = *impl_;
    if (auto it = m.sprites.find(sprite.id); it != m.sprites.end()) {
        // A picture that changed after it was placed changes often (a live map): its own
        // small texture is uploaded on each change, not a whole page.
        // The caller's coordinates then stay those of the picture itself, not of its old place.
        if (it->second.version != sprite.version) it->second.page = -1;
        page = it->second.page;
        if (page >= 0) uv = it->second.uv;
        return page >= 0;
    }
    int x = 0, y = 0;
    page = -1;
    // The copy below reads four bytes for each pixel of the full picture, so other channel counts
    // and partly held pictures are refused.
    if (sprite.channels == 4 && sprite.width > 0 && sprite.height > 0 && sprite.width <= kMaxSpriteSize &&
        sprite.height <= kMaxSpriteSize && sprite.pixels.size() == static_cast<std::size_t>(sprite.width) * sprite.height * 4)
        page = allocate(sprite.width, sprite.height, kSpritePad, x, y);
    if (page >= 0) {
        // The picture with its edge pixels repeated into the padding, so filtering at its
        // border reads the picture's own colours as a texture of its own would (clamped).
        UiTexture& p = *pages_[static_cast<std::size_t>(page)];
        for (int dy = -kSpritePad; dy < sprite.height + kSpritePad; ++dy) {
            // In a picture 10 high, row -1 reads row 0 and row 10 reads row 9.
            int sy = std::clamp(dy, 0, sprite.height - 1);
            for (int dx = -kSpritePad; dx < sprite.width + kSpritePad; ++dx) {
                int sx = std::clamp(dx, 0, sprite.width - 1);
                std::memcpy(&p.pixels[(static_cast<std::size_t>(y + dy) * kPageSize + (x + dx)) * 4],
                            &sprite.pixels[(static_cast<std::size_t>(sy) * sprite.width + sx) * 4], 4);
            }
        }
        ++p.version;
        float inv = 1.0f / kPageSize;
        uv = {static_cast<float>(x) * inv, static_cast<float>(y) * inv, static_cast<float>(x + sprite.width) * inv,
              static_cast<float>(y + sprite.height) * inv};
    }
    // Refusals are stored too, with page -1, so a sprite that did not fit is not tried again on
    // each call.
    m.sprites.emplace(sprite.id, Impl::PlacedSprite{page, uv, sprite.version});
    return page >= 0;
}

void UiFont::layout(std::string_view text, bool bold, int pixelSize, float boxWidth, float boxHeight, TextAlign align,
                    Layout& out) {
    out.glyphs.clear();
    out.lines = 0;
    out.caretHeight = 0;
    out.caret = {0, 0};
    Impl& m = *impl_;
    // Bold falls back to the regular face when its own file did not load.
    int face = bold && m.faces[1] ? 1 : 0;
    // Without a font file the built-in pixel font draws, so a message about it can be read.
    const bool builtin = !m.faces[face];
    // A number of its own keeps built-in glyphs and metrics apart from those of the real faces in
    // the caches.
    if (builtin) face = 2;
    int px = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    const int dot = std::max(1, static_cast<int>(std::lround(static_cast<float>(px) / 9.5f)));  // built-in pixel size

    auto metricsOf = [&]() -> Metrics {
        std::uint64_t key = (static_cast<std::uint64_t>(face) << 32) | static_cast<std::uint64_t>(px);
        if (auto it = m.metrics.find(key); it != m.metrics.end()) return it->second;
        Metrics mt;
        if (builtin) {
            mt.ascender = static_cast<float>((kBuiltinGlyphHeight + 1) * dot);
            mt.lineHeight = static_cast<float>((kBuiltinGlyphHeight + 4) * dot);
        } else if (m.setSize(face, px)) {
            FT_Size_Metrics sm = m.faces[face]->size->metrics;
            // FreeType gives these in 64ths of a pixel: 1216 means 19.
            mt.ascender = static_cast<float>(sm.ascender) / 64.0f;
            mt.lineHeight = static_cast<float>(sm.height) / 64.0f;
        }
        m.metrics.emplace(key, mt);
        return mt;
    };

    // The reference stays good while more glyphs are added, as unordered_map does not move its
    // elements. A glyph that found no room is cached with page -1 but keeps its advance, so the
    // text around it does not shift.
    auto glyphOf = [&](char32_t cp) -> const Glyph& {
        GlyphKey key = makeKey(face, px, cp);
        if (auto it = m.glyphs.find(key); it != m.glyphs.end()) return it->second;
        Glyph g;
        if (builtin) {
            g.advance = static_cast<float>((kBuiltinGlyphWidth + 1) * dot);
            const char* const* rows = builtinGlyph(cp);
            g.w = kBuiltinGlyphWidth * dot;
            g.h = g.top = kBuiltinGlyphHeight * dot;
            int x = 0, y = 0;
            if (rows != nullptr && (g.page = allocate(g.w, g.h, kPad, x, y)) >= 0) {
                g.x = x;
                g.y = y;
                UiTexture& page = *pages_[static_cast<std::size_t>(g.page)];
                for (int row = 0; row < g.h; ++row)
                    for (int col = 0; col < g.w; ++col) {
                        std::uint8_t* dst =
                            &page.pixels[(static_cast<std::size_t>(g.y + row) * kPageSize + g.x + col) * 4];
                        dst[0] = dst[1] = dst[2] = 255;
                        // Each font pixel becomes a dot × dot block: with dot 2, columns 8 and 9
                        // both read font column 4.
                        dst[3] = rows[row / dot][col / dot] == '#' ? 255 : 0;
                    }
                ++page.version;
            }
            return m.glyphs.emplace(key, g).first->second;
        }
        FT_Face f = m.faces[face];
        if (m.setSize(face, px) && FT_Load_Char(f, cp, FT_LOAD_RENDER) == 0) {
            FT_GlyphSlot slot = f->glyph;
            g.advance = static_cast<float>(slot->advance.x) / 64.0f;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.w = static_cast<int>(slot->bitmap.width);
            g.h = static_cast<int>(slot->bitmap.rows);
            int x = 0, y = 0;
            if (g.w > 0 && g.h > 0 && (g.page = allocate(g.w, g.h, kPad, x, y)) >= 0) {
                g.x = x;
                g.y = y;
                UiTexture& page = *pages_[static_cast<std::size_t>(g.page)];
                const FT_Bitmap& bm = slot->bitmap;
                for (int row = 0; row < g.h; ++row) {
                    // Rows are pitch bytes apart, which can be more than the width.
                    const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
                    std::uint8_t* dst = &page.pixels[(static_cast<std::size_t>(g.y + row) * kPageSize + g.x) * 4];
                    for (int col = 0; col < g.w; ++col, dst += 4) {
                        dst[0] = dst[1] = dst[2] = 255;  // white, the coverage as alpha
                        dst[3] = src[col];
                    }
                }
                ++page.version;
            }
        }
        return m.glyphs.emplace(key, g).first->second;
    };

    Metrics mt = metricsOf();
    out.caretHeight = mt.lineHeight;

    // Break into lines: each line is a run of codepoints with its width.
    struct Line {
        std::vector<char32_t> cps;
        float width = 0;
    };
    std::vector<Line> lines(1);
    std::vector<char32_t> word;
    float wordWidth = 0;
    bool wrap = boxWidth > 0;
    // Places the collected word, whose full width is known only once a space, a line break or the
    // end of the text is reached. Example: in a box 100 wide, a line of 70 ending in a space of 5
    // cannot take a word of 40, so it shrinks to 65 and the word opens the next line.
    auto flushWord = [&]() {
        if (word.empty()) return;
        Line* line = &lines.back();
        if (wrap && line->width + wordWidth > boxWidth && !line->cps.empty()) {
            // Drop the spaces that ended the line before the word moves down.
            while (!line->cps.empty() && line->cps.back() == U' ') {
                line->width -= glyphOf(U' ').advance;
                line->cps.pop_back();
            }
            lines.emplace_back();
            line = &lines.back();
        }
        for (char32_t cp : word) {
            float adv = glyphOf(cp).advance;
            // A word wider than the box is split between codepoints. The check for an empty line
            // leaves at least one on each line, however narrow the box.
            if (wrap && line->width + adv > boxWidth && !line->cps.empty()) {
                lines.emplace_back();
                line = &lines.back();
            }
            line->cps.push_back(cp);
            line->width += adv;
        }
        word.clear();
        wordWidth = 0;
    };
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = nextCodepoint(text, i);
        // Makes "\r\n" count as one line break.
        if (cp == U'\r') continue;
        if (cp == U'\n') {
            flushWord();
            lines.emplace_back();
            continue;
        }
        if (cp == U'\t') cp = U' ';
        if (cp == U' ') {
            flushWord();
            // Added without a width check, so spaces may run past the box; they are taken off if
            // the next word wraps, but count in the line's width otherwise.
            lines.back().cps.push_back(cp);
            lines.back().width += glyphOf(cp).advance;
            continue;
        }
        word.push_back(cp);
        wordWidth += glyphOf(cp).advance;
    }
    flushWord();

    out.lines = static_cast<int>(lines.size());
    float blockHeight = mt.lineHeight * static_cast<float>(lines.size());
    // y grows upwards from the box's bottom edge, and the block is centred. Example: two lines of
    // 20 with ascender 16 in a box 100 high give top 70 and baselines 54 and 34. A block taller
    // than the box sticks out equally at both ends.
    float top = boxHeight * 0.5f + blockHeight * 0.5f;
    float descentGap = mt.lineHeight - mt.ascender;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float baseline = top - mt.ascender - mt.lineHeight * static_cast<float>(li);
        // With a box width of 0 the text is placed around x = 0: starting there, ending there or
        // centred on it.
        float x = align == TextAlign::Left ? 0.0f
                  : align == TextAlign::Right ? boxWidth - line.width
                                              : (boxWidth - line.width) * 0.5f;
        x = std::round(x);
        float by = std::round(baseline);
        for (char32_t cp : line.cps) {
            const Glyph& g = glyphOf(cp);
            if (g.page >= 0) {
                PlacedGlyph p;
                // A glyph 14 high with top 10 on baseline 54 spans 50 to 64, reaching 4 below the
                // baseline.
                p.min = {x + static_cast<float>(g.left), by + static_cast<float>(g.top - g.h)};
                p.max = {p.min.x + static_cast<float>(g.w), by + static_cast<float>(g.top)};
                float inv = 1.0f / kPageSize;
                // Page rows count from the top, so the first v belongs to the quad's upper edge,
                // max.y, and the second to min.y.
                p.uv = {static_cast<float>(g.x) * inv, static_cast<float>(g.y) * inv,
                        static_cast<float>(g.x + g.w) * inv, static_cast<float>(g.y + g.h) * inv};
                p.page = g.page;
                out.glyphs.push_back(p);
            }
            x += g.advance;
        }
        // The caret sits after the last character, at the bottom of the last line. Empty text
        // still has one line, so it gets a caret too, and a final line break moves it to a new
        // empty line.
        if (li + 1 == lines.size()) out.caret = {x, by - descentGap};
    }
}

} // namespace rv
