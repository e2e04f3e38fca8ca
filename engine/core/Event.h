#pragma once
// A list of calls bound in a scene file (a button's onClick, an arrival event), plus listeners
// added from code. Invoking runs them in order.
#include "engine/core/Component.h"
#include "engine/core/Value.h"

#include <functional>
#include <string>
#include <vector>

namespace rv {

struct Binding {
    Ref<Component> target;  // the component whose operation is called
    std::string operation;
    Value argument;
};

class Event {
public:
    std::vector<Binding> bindings;

    void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }
    /// Runs the bindings in order, then the listeners. A binding whose target is gone is skipped
    /// with a log line.
    void invoke() const;
    bool empty() const { return bindings.empty() && listeners_.empty(); }

private:
    std::vector<std::function<void()>> listeners_;
};

} // namespace rv
