#pragma once
// A small 5 × 7 pixel font drawn in code: the UI's text when no font file can be opened, so the
// message saying so (and what to install) can still be read. Letters, digits and the common
// punctuation; anything else draws as a hollow box.
namespace rv {

inline constexpr int kBuiltinGlyphWidth = 5;
inline constexpr int kBuiltinGlyphHeight = 7;

/// The glyph of `cp`: kBuiltinGlyphHeight rows, top first, of kBuiltinGlyphWidth characters
/// ('#' drawn, ' ' empty); nullptr for a space.
const char* const* builtinGlyph(char32_t cp);

}  // namespace rv
