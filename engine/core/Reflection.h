/*
 * Turns member pointers into type-erased getters, setters and calls, so that code holding only a
 * Component and a name can reach them. RV_REFLECT runs registerClass during static initialization;
 * that adds a ClassInfo, which ClassBuilder then fills. FieldTraits picks the kind and the Value
 * conversions of a field from its C++ type at compile time, and argKindOf and argAs do the same
 * for arguments. Setters and checks return a text, empty on success, instead of throwing.
 */
#pragma once
// The reflection registry: every script and engine component class registers its name, a
// factory, its fields (by their documented names), its operations and its named routines.
// Scene files, button bindings, invoke-by-name and the harness all go through this one table.
//
// Registration, once per class, in the class's .cpp:
//
//   RV_REFLECT(GameManager) {
//       c.field("mainMoney", &GameManager::mainMoney);
//       c.op("Finish", &GameManager::Finish);
//       c.routine("FadeOut", &GameManager::FadeOut);
//   }
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace rv {

// The kind tells a reader of untyped data how to prepare it: the scene loader resolves node paths
// for Ref, RefList and Event and passes the other kinds on as plain values.
enum class FieldKind { Bool, Int, Float, String, Vec3, Color, Ref, RefList, IntList, FloatList, StringList, Event };
enum class ArgKind { None, Int, Float, Bool, String };

// get and set downcast with static_cast, so pass a component of the class that holds this entry,
// or of one derived from it.
struct FieldInfo {
    std::string name;
    FieldKind kind;
    std::function<Value(const Component&)> get;
    /// Sets the field; returns an error text, empty on success.
    std::function<std::string(Component&, const Value&)> set;
};

// call reads its argument by the type that arg states and does not check it again, so run
// convertArgument first, as callOperation does.
struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<Value(Component&, const Value&)> call;  // argument already checked
};

struct RoutineInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // make only creates the coroutine. It starts suspended, so the routine's body runs when the
    // handle is first resumed.
    std::function<Routine(Component&, const Value&)> make;
};

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);  // registered base class, resolved lazily
    const ClassInfo* base() const;
    // Left empty for classes that are abstract or have no default constructor.
    std::function<std::unique_ptr<Component>()> factory;
    // Lookups return pointers into these vectors, and the scene loader keeps some while it builds,
    // so add entries only during registration; growth would leave those pointers dangling.
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<RoutineInfo> routines;
    /// The class's live `instance`, when it has one (nullptr otherwise).
    std::function<Component*()> instance;

    const FieldInfo* field(std::string_view n) const;
    const OperationInfo* operation(std::string_view n) const;
    const RoutineInfo* routine(std::string_view n) const;
    /// This class or one it derives from (by registration) is `other`.
    bool isA(const ClassInfo& other) const;
};

// No entry is removed, so a pointer from find or all stays valid until the program's statics are
// destroyed.
class Registry {
public:
    static ClassInfo& add(std::string name, std::type_index type);
    static const ClassInfo* find(std::string_view name);
    static const ClassInfo* find(std::type_index type);
    static std::vector<const ClassInfo*> all();
};

/// Checks an argument against an operation's kind and converts it (an int for a float, a whole
/// float for an int); returns an error text, empty when it fits.
std::string convertArgument(ArgKind kind, const Value& in, Value& out);
/// Calls an operation by name with an already-typed argument; error text or empty.
std::string callOperation(Component& target, std::string_view operation, const Value& arg, Value* result = nullptr);
const char* argKindName(ArgKind kind);

namespace detail {
// Resolves a reference value to the object type a field wants: a node itself, a component of
// that node, or the node of a component.
template <class T>
T* resolveRef(const RefValue& ref) {
    Object* o = Object::find(ref.id);
    if (!o) return nullptr;
    if (auto* t = dynamic_cast<T*>(o)) return t;
    if constexpr (std::is_same_v<T, SceneNode>) {
        if (auto* c = dynamic_cast<Component*>(o)) return &c->node();
    } else {
        // Scene files name nodes, so a field that wants a component can arrive here with a node's
        // id and takes that node's component of type T.
        if (auto* n = dynamic_cast<SceneNode*>(o)) return n->getComponent<T>();
        if (auto* c = dynamic_cast<Component*>(o)) return c->node().getComponent<T>();
    }
    return nullptr;
}

std::string expectNumber(const Value& v, bool integral, double& out);
std::string toVec3(const Value& v, Vec3& out);
std::string toColor(const Value& v, Color& out);
std::string toEvent(const Value& v, Event& out);
Value fromEvent(const Event& e);

template <class F>
struct FieldTraits;
template <>
struct FieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static Value get(const bool& f) { return f; }
    static std::string set(bool& f, const Value& v) {
        if (v.is<bool>()) { f = v.as<bool>(); return {}; }
        // An integer counts as a bool here, 0 as false and others as true, while convertArgument
        // takes a bool alone.
        if (v.is<std::int64_t>()) { f = v.as<std::int64_t>() != 0; return {}; }
        return "expected a bool, got " + v.typeName();
    }
};
template <>
struct FieldTraits<int> {
    static constexpr FieldKind kind = FieldKind::Int;
    static Value get(const int& f) { return f; }
    static std::string set(int& f, const Value& v) {
        double d;
        if (auto e = expectNumber(v, true, d); !e.empty()) return e;
        // Converting a double outside int's range is undefined, so the range is tested first:
        // 2147483647 passes and 2147483648 is refused.
        if (d < -2147483648.0 || d > 2147483647.0) return "integer out of range";
        f = static_cast<int>(d);
        return {};
    }
};
template <>
struct FieldTraits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
    static Value get(const float& f) { return f; }
    static std::string set(float& f, const Value& v) {
        double d;
        if (auto e = expectNumber(v, false, d); !e.empty()) return e;
        f = static_cast<float>(d);
        return {};
    }
};
template <>
struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static Value get(const std::string& f) { return f; }
    static std::string set(std::string& f, const Value& v) {
        if (!v.is<std::string>()) return "expected a string, got " + v.typeName();
        f = v.as<std::string>();
        return {};
    }
};
template <>
struct FieldTraits<Vec3> {
    static constexpr FieldKind kind = FieldKind::Vec3;
    static Value get(const Vec3& f) { return f; }
    static std::string set(Vec3& f, const Value& v) { return toVec3(v, f); }
};
template <>
struct FieldTraits<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    static Value get(const Color& f) { return f; }
    static std::string set(Color& f, const Value& v) { return toColor(v, f); }
};
template <>
struct FieldTraits<Event> {
    static constexpr FieldKind kind = FieldKind::Event;
    static Value get(const Event& f) { return fromEvent(f); }
    static std::string set(Event& f, const Value& v) { return toEvent(v, f); }
};
template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr FieldKind kind = FieldKind::Ref;
    static Value get(const Ref<T>& f) {
        T* p = f.get();
        return p ? Value(RefValue{static_cast<Object*>(p)->objectId()}) : Value();
    }
    static std::string set(Ref<T>& f, const Value& v) {
        if (v.isNull()) { f = nullptr; return {}; }
        if (!v.is<RefValue>()) return "expected a reference, got " + v.typeName();
        T* p = resolveRef<T>(v.as<RefValue>());
        // A null id clears the field just as a null value does. An id that leads to no fitting
        // object is an error and leaves the field as it was, so a wrong link does not silently
        // become null.
        if (!p && !v.as<RefValue>().id.isNull()) return "the referenced object has no component of the field's type";
        f = p;
        return {};
    }
};
template <class E>
struct FieldTraits<std::vector<E>> {
    using Elem = FieldTraits<E>;
    static constexpr FieldKind kind = Elem::kind == FieldKind::Ref      ? FieldKind::RefList
                                      : Elem::kind == FieldKind::Int    ? FieldKind::IntList
                                      : Elem::kind == FieldKind::Float  ? FieldKind::FloatList
                                                                        : FieldKind::StringList;
    static Value get(const std::vector<E>& f) {
        ValueList out;
        for (auto& e : f) out.push_back(Elem::get(e));
        return out;
    }
    static std::string set(std::vector<E>& f, const Value& v) {
        if (!v.is<ValueList>()) return "expected a list, got " + v.typeName();
        // Items are converted into a new list that replaces the field only when all succeed. The
        // error index is the number of items already done: a bad third item reports "list item 2".
        std::vector<E> out;
        for (auto& item : v.as<ValueList>()) {
            E e{};
            if (auto err = Elem::set(e, item); !err.empty()) return "list item " + std::to_string(out.size()) + ": " + err;
            out.push_back(std::move(e));
        }
        f = std::move(out);
        return {};
    }
};

template <class A>
constexpr ArgKind argKindOf() {
    using D = std::remove_cvref_t<A>;
    // const and references are stripped first, so a const std::string& parameter counts as String.
    // The final assertion depends on A, so it stops the build only for a type that reaches it.
    if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
    else static_assert(sizeof(A) == 0, "operations take no argument or one int, float, bool or string");
}
template <class A>
std::remove_cvref_t<A> argAs(const Value& v) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, int>) return static_cast<int>(v.number());
    else if constexpr (std::is_same_v<D, float>) return static_cast<float>(v.number());
    else if constexpr (std::is_same_v<D, bool>) return v.as<bool>();
    else return v.as<std::string>();
}
template <class R>
Value wrapResult(R&& r) {
    using D = std::remove_cvref_t<R>;
    // Other result types, such as a Vec3, come back as a null Value; the operation has still run.
    if constexpr (std::is_same_v<D, int> || std::is_same_v<D, float> || std::is_same_v<D, bool> ||
                  std::is_same_v<D, std::string>)
        return Value(std::forward<R>(r));
    else
        return Value();
}
} // namespace detail

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class F>
    ClassBuilder& field(const char* name, F T::*member) {
        using Tr = detail::FieldTraits<F>;
        // The closures capture the member pointer by value, so they are tied to no object and work
        // on whichever component is passed in.
        info_.fields.push_back(FieldInfo{
            name, Tr::kind,
            [member](const Component& c) { return Tr::get(static_cast<const T&>(c).*member); },
            [member](Component& c, const Value& v) { return Tr::set(static_cast<T&>(c).*member, v); }});
        return *this;
    }
    /// A field reached through a getter and a setter (for engine components).
    template <class F>
    ClassBuilder& property(const char* name, F (T::*getter)() const, void (T::*setter)(F)) {
        using Tr = detail::FieldTraits<std::remove_cvref_t<F>>;
        info_.fields.push_back(FieldInfo{
            name, Tr::kind, [getter](const Component& c) { return Tr::get((static_cast<const T&>(c).*getter)()); },
            [setter](Component& c, const Value& v) {
                // The value is converted into a temporary first, and the setter runs only when
                // that worked, so a bad value has no side effect on the component.
                std::remove_cvref_t<F> tmp{};
                auto err = Tr::set(tmp, v);
                if (err.empty()) (static_cast<T&>(c).*setter)(tmp);
                return err;
            }});
        return *this;
    }
    template <class R>
    ClassBuilder& op(const char* name, R (T::*fn)()) {
        info_.operations.push_back(OperationInfo{name, ArgKind::None, [fn](Component& c, const Value&) {
            // A void call has no result to pass to wrapResult, so this case is split off at
            // compile time and returns a null Value.
            if constexpr (std::is_void_v<R>) {
                (static_cast<T&>(c).*fn)();
                return Value();
            } else {
                return detail::wrapResult((static_cast<T&>(c).*fn)());
            }
        }});
        return *this;
    }
    template <class R, class A>
    ClassBuilder& op(const char* name, R (T::*fn)(A)) {
        // The argument kind is taken from the parameter type, so the check in convertArgument and
        // the read in argAs agree.
        info_.operations.push_back(OperationInfo{name, detail::argKindOf<A>(), [fn](Component& c, const Value& v) {
            if constexpr (std::is_void_v<R>) {
                (static_cast<T&>(c).*fn)(detail::argAs<A>(v));
                return Value();
            } else {
                return detail::wrapResult((static_cast<T&>(c).*fn)(detail::argAs<A>(v)));
            }
        }});
        return *this;
    }
    template <class R>
    ClassBuilder& op(const char* name, R (T::*fn)() const) {
        info_.operations.push_back(OperationInfo{name, ArgKind::None, [fn](Component& c, const Value&) {
            return detail::wrapResult((static_cast<const T&>(c).*fn)());
        }});
        return *this;
    }
    ClassBuilder& routine(const char* name, Routine (T::*fn)()) {
        info_.routines.push_back(RoutineInfo{name, ArgKind::None, [fn](Component& c, const Value&) {
            return (static_cast<T&>(c).*fn)();
        }});
        return *this;
    }
    template <class A>
    ClassBuilder& routine(const char* name, Routine (T::*fn)(A)) {
        info_.routines.push_back(RoutineInfo{name, detail::argKindOf<A>(), [fn](Component& c, const Value& v) {
            return (static_cast<T&>(c).*fn)(detail::argAs<A>(v));
        }});
        return *this;
    }
    /// Declares the class's static `instance` handle, so tools can reach the live manager.
    template <class U>
    ClassBuilder& instance(Ref<U>* handle) {
        // The handle's address is stored, not its content, so each call sees the current instance.
        // The handle must outlive the registry entry, as a static member does.
        info_.instance = [handle]() -> Component* { return handle->get(); };
        return *this;
    }
    /// Declares the registered base class: its fields, operations and routines are looked up too.
    template <class B>
    ClassBuilder& base() {
        info_.baseType = typeid(B);
        return *this;
    }

private:
    ClassInfo& info_;
};

// Adds the class, sets its factory when T can be built without arguments, then lets describe fill
// in the members. The bool result lets a static variable be initialized with the call, which is
// what makes registration run at startup.
template <class T>
bool registerClass(const char* name, void (*describe)(ClassBuilder<T>&)) {
    ClassInfo& info = Registry::add(name, typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.factory = [] { return std::unique_ptr<Component>(new T()); };
    ClassBuilder<T> builder(info);
    describe(builder);
    return true;
}

} // namespace rv

// Declares the describe function, registers the class in a static initializer and leaves the
// function's header last, so the braces after the macro become its body. Type is both pasted into
// names and turned into the registered string, so it must be a single identifier without a
// namespace. That string is what scene files give as a component's type.
#define RV_REFLECT(Type)                                                                 \
    static void rvDescribe_##Type(::rv::ClassBuilder<Type>& c);                          \
    [[maybe_unused]] static const bool rvRegistered_##Type =                             \
        ::rv::registerClass<Type>(#Type, &rvDescribe_##Type);                            \
    static void rvDescribe_##Type([[maybe_unused]] ::rv::ClassBuilder<Type>& c)
