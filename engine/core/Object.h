#pragma once
// Objects of the engine (nodes and components) and the weak handles that point at them.
// A handle to a destroyed object reads as absent instead of dangling: each object owns a slot
// in one table, and a slot's generation changes when its object goes away.
#include <cassert>
#include <cstdint>
#include <functional>

namespace rv {

/// Identity of an engine object: slot index plus generation; index 0 is the null id.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool isNull() const { return index == 0; }
    friend bool operator==(ObjectId, ObjectId) = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId objectId() const { return id_; }
    /// The live object with this id, or nullptr when it was destroyed (or the id is null).
    static Object* find(ObjectId id);
    /// Number of live objects (for leak checks in tests).
    static std::size_t liveCount();

private:
    ObjectId id_;
};

/// Weak handle to an engine object of type T.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : id_(object ? static_cast<const Object*>(object)->objectId() : ObjectId{}) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The object, or nullptr when it is absent.
    T* get() const { return static_cast<T*>(Object::find(id_)); }
    T* operator->() const {
        T* object = get();
        assert(object && "dereferenced an absent Ref");
        return object;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    ObjectId id_;
};

/// True when the handle points at a live object: the live-object test scripts use.
template <class T>
bool alive(const Ref<T>& ref) {
    return static_cast<bool>(ref);
}

} // namespace rv
