#pragma once
// A notification that objects subscribe to, so that the sender knows none of them: each
// subscription names its owner and lapses once the owner is destroyed.
#include "engine/core/Object.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace rv {

template <class... Args>
class Signal {
public:
    /// Calls `fn` on every emit while `owner` lives.
    void subscribe(const Object& owner, std::function<void(Args...)> fn) {
        subscribers_.push_back({owner.objectId(), std::move(fn)});
    }
    /// Calls the live subscribers in the order they subscribed; a subscriber may subscribe or
    /// be destroyed meanwhile.
    void emit(Args... args) {
        std::erase_if(subscribers_, [](const Subscriber& s) { return !Object::find(s.owner); });
        auto now = subscribers_;
        for (auto& s : now)
            if (Object::find(s.owner)) s.fn(args...);
    }

private:
    struct Subscriber {
        ObjectId owner;
        std::function<void(Args...)> fn;
    };
    std::vector<Subscriber> subscribers_;
};

} // namespace rv
