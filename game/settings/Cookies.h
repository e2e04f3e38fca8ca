#pragma once
// The cookie notice: hidden for good once agreed to; links to the maker's cookie policy.
#include "engine/core/Behaviour.h"

namespace rv::game {

class Cookies : public rv::Behaviour {
public:
    rv::Ref<rv::SceneNode> cookies;

    void awake() override;
    void Agree();
    void CookieMoreInfo();
};

} // namespace rv::game
