/*
 * Gives each engine object a slot in one shared table and resolves ids back to pointers. An id
 * matches only while its generation equals the slot's, so reusing a slot does not revive old
 * handles.
 */
#include "engine/core/Object.h"

#include <vector>

namespace rv {
namespace {
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
// Objects are created and destroyed on the main thread only.
struct ObjectTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty: the null id
    std::vector<std::uint32_t> freeSlots;
    std::size_t live = 0;
};
ObjectTable& table() {
    static ObjectTable t;
    return t;
}
} // namespace

Object::Object() {
    auto& t = table();
    std::uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].object = this;
    id_ = {index, t.slots[index].generation};
    ++t.live;
}

// Runs after the derived destructors, so the id still resolves while they execute.
Object::~Object() {
    auto& t = table();
    Slot& slot = t.slots[id_.index];
    slot.object = nullptr;
    // An object with id {3, 1} leaves slot 3 at generation 2; the next object there gets {3, 2},
    // and find({3, 1}) returns nullptr.
    ++slot.generation;
    t.freeSlots.push_back(id_.index);
    --t.live;
}

Object* Object::find(ObjectId id) {
    if (id.index == 0) return nullptr;
    auto& t = table();
    if (id.index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t Object::liveCount() { return table().live; }

} // namespace rv
