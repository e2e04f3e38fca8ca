/*
 * Holds a material's keywords and its named matrices, floats and vectors, and derives from the
 * keywords the text that picks a shader variant. That text is cached: enableKeyword and
 * disableKeyword mark it stale, and variantKey() rebuilds it on the next request.
 */
#include "engine/render/Material.h"

#include <atomic>
#include <algorithm>

namespace rv {

void Material::setShaderKeywords(std::vector<std::string> keywords) {
    keywords_.clear();
    for (auto& k : keywords) enableKeyword(k);
}

// Keeps the list free of empty names and duplicates. Enabling a keyword twice leaves the cached
// key valid.
void Material::enableKeyword(std::string_view keyword) {
    if (keyword.empty() || isKeywordEnabled(keyword)) return;
    keywords_.emplace_back(keyword);
    variantDirty_ = true;
}

void Material::disableKeyword(std::string_view keyword) {
    auto it = std::find(keywords_.begin(), keywords_.end(), keyword);
    if (it == keywords_.end()) return;
    keywords_.erase(it);
    variantDirty_ = true;
}

bool Material::isKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

const std::string& Material::variantKey() const {
    if (variantDirty_) {
        // Sorts a copy, so shaderKeywords() keeps its order. Enabling "FOG" then "ALPHA" gives
        // "ALPHA FOG ", the same as the other way round, so both share one program.
        std::vector<std::string> sorted = keywords_;
        std::sort(sorted.begin(), sorted.end());
        variantKey_.clear();
        for (auto& k : sorted) {
            variantKey_ += k;
            variantKey_ += ' ';
        }
        variantDirty_ = false;
    }
    return variantKey_;
}

void Material::setMatrix(std::string_view name, const Mat4& m) {
    // Searches by view first, so an existing name needs no temporary string, and overwrites in
    // place, so references from matrixSlot() see the new value.
    if (auto it = matrices_.find(name); it != matrices_.end()) it->second = m;
    else matrices_.emplace(std::string(name), m);
}

Mat4& Material::matrixSlot(std::string_view name) {
    if (auto it = matrices_.find(name); it != matrices_.end()) return it->second;
    return matrices_.emplace(std::string(name), Mat4(1.0f)).first->second;
}

// One counter serves all materials, so an id kept from one never matches another. Ids start at 1.
std::uint64_t Material::Layout::next() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

const Mat4* Material::findMatrix(std::string_view name) const {
    auto it = matrices_.find(name);
    return it == matrices_.end() ? nullptr : &it->second;
}

void Material::setFloat(std::string_view name, float v) {
    if (auto it = floats_.find(name); it != floats_.end()) it->second = v;
    else floats_.emplace(std::string(name), v);
}

// The fallback is returned but not stored.
float Material::getFloat(std::string_view name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

void Material::setVector(std::string_view name, const Vec4& v) {
    if (auto it = vectors_.find(name); it != vectors_.end()) it->second = v;
    else vectors_.emplace(std::string(name), v);
}

} // namespace rv
