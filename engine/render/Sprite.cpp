/*
 * Builds sprites by clamping a pixel rectangle to its texture, and converts that stored rectangle
 * to texture coordinates on request.
 */
#include "engine/render/Sprite.h"

#include "engine/base/Log.h"

#include <algorithm>

namespace rv {

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, PixelRect rect, Vec2 pivot) {
    if (!texture) return nullptr;
    const float w = static_cast<float>(texture->width());
    const float h = static_cast<float>(texture->height());
    PixelRect cut;
    cut.x = std::clamp(rect.x, 0.0f, w);
    cut.y = std::clamp(rect.y, 0.0f, h);
    // The far edge comes from the requested rectangle, so cutting the near side does not shift it:
    // x -10, width 50 on a 100-wide picture gives x 0, width 40. The lower bound cut.x keeps the
    // width from going negative.
    cut.width = std::clamp(rect.x + rect.width, cut.x, w) - cut.x;
    cut.height = std::clamp(rect.y + rect.height, cut.y, h) - cut.y;
    if (!(cut == rect))
        log("Sprite rectangle " + std::to_string(rect.width) + " x " + std::to_string(rect.height) +
            " reaches outside the " + std::to_string(texture->width()) + " x " + std::to_string(texture->height()) +
            " picture; cut to it");
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect_ = cut;
    s->pivot_ = pivot;
    return s;
}

Vec4 Sprite::uvRect() const {
    const float w = static_cast<float>(texture_->width());
    const float h = static_cast<float>(texture_->height());
    // x 16, width 32 in a 64-wide picture gives u 0.25 to 0.75.
    return {rect_.x / w, rect_.y / h, (rect_.x + rect_.width) / w, (rect_.y + rect_.height) / h};
}

} // namespace rv
