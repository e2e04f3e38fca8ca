/*
 * Keeps the table of registered classes and uses it to look up and call component operations by
 * name. Registration fills one process-wide store, and ClassInfo lookups walk from a class to its
 * bases through it. Event::invoke goes through callOperation, which finds the operation, converts
 * the argument and runs it. The detail functions turn loosely typed Values into numbers, vectors,
 * colours and bindings. Errors travel as strings, where an empty string means success.
 */
#include "engine/core/Reflection.h"

#include "engine/base/Log.h"

#include <cmath>
#include <map>
#include <unordered_map>

namespace rv {
namespace {
// byName owns the descriptions and byType points to them; a ClassInfo sits on the heap, so its
// address stays valid as the maps grow.
struct RegistryData {
    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> byName;
    std::unordered_map<std::type_index, ClassInfo*> byType;
};
// A function-local static is built on first use, so classes can register from static initialisers
// in whatever order those run.
RegistryData& data() {
    static RegistryData d;
    return d;
}
} // namespace

ClassInfo& Registry::add(std::string name, std::type_index type) {
    auto& d = data();
    auto it = d.byName.find(name);
    if (it != d.byName.end()) {
        // Two classes under one name would mix their fields silently: keep the first and give
        // the second a detached description that nothing can find.
        log("Reflection: class name '" + name + "' is registered twice; the second registration is ignored");
        static std::vector<std::unique_ptr<ClassInfo>> ignored;
        ignored.push_back(std::make_unique<ClassInfo>());
        return *ignored.back();
    }
    auto info = std::make_unique<ClassInfo>();
    info->name = name;
    info->type = type;
    ClassInfo* raw = info.get();
    d.byName.emplace(std::move(name), std::move(info));
    d.byType[type] = raw;
    return *raw;
}

const ClassInfo* Registry::find(std::string_view name) {
    auto& d = data();
    auto it = d.byName.find(name);
    return it == d.byName.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::find(std::type_index type) {
    auto& d = data();
    auto it = d.byType.find(type);
    return it == d.byType.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> Registry::all() {
    std::vector<const ClassInfo*> out;
    for (auto& [_, info] : data().byName) out.push_back(info.get());
    return out;
}

// void stands for "no base". The base is looked up at call time, so it may register after its
// derived class; while it is unregistered, the walk up the chain ends here.
const ClassInfo* ClassInfo::base() const {
    return baseType == std::type_index(typeid(void)) ? nullptr : Registry::find(baseType);
}

const FieldInfo* ClassInfo::field(std::string_view n) const {
    // The class itself is searched before its bases, so a derived field hides a base field of the
    // same name.
    for (const ClassInfo* c = this; c; c = c->base())
        for (auto& f : c->fields)
            if (f.name == n) return &f;
    return nullptr;
}
const OperationInfo* ClassInfo::operation(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base())
        for (auto& o : c->operations)
            if (o.name == n) return &o;
    return nullptr;
}
const RoutineInfo* ClassInfo::routine(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base())
        for (auto& r : c->routines)
            if (r.name == n) return &r;
    return nullptr;
}
// Descriptions are compared by address, which works because lookups hand out the one the registry
// owns. A class counts as its own kind.
bool ClassInfo::isA(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->base())
        if (c == &other) return true;
    return false;
}

const char* argKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::Bool: return "a bool";
    case ArgKind::String: return "a string";
    }
    return "?";
}

// Returns an empty string on success, else what was expected and what came. An operation without
// an argument drops whatever it is given; an int accepts 4.0 as 4 and refuses 4.5.
std::string convertArgument(ArgKind kind, const Value& in, Value& out) {
    auto wrong = [&] { return std::string("expected ") + argKindName(kind) + ", got " + in.typeName(); };
    switch (kind) {
    case ArgKind::None: out = Value(); return {};
    case ArgKind::Int: {
        double d;
        if (auto e = detail::expectNumber(in, true, d); !e.empty()) return wrong();
        out = Value(static_cast<std::int64_t>(d));
        return {};
    }
    case ArgKind::Float:
        if (!in.isNumber()) return wrong();
        out = Value(in.number());
        return {};
    case ArgKind::Bool:
        if (!in.is<bool>()) return wrong();
        out = in;
        return {};
    case ArgKind::String:
        if (!in.is<std::string>()) return wrong();
        out = in;
        return {};
    }
    return wrong();
}

// The operation runs after the class, the name and the argument have all passed, so an error from
// here means nothing was called.
std::string callOperation(Component& target, std::string_view operation, const Value& arg, Value* result) {
    const ClassInfo* cls = target.classInfo();
    if (!cls) return "the component's class is not registered";
    const OperationInfo* op = cls->operation(operation);
    if (!op) return "class " + cls->name + " has no operation '" + std::string(operation) + "'";
    Value converted;
    if (auto err = convertArgument(op->arg, arg, converted); !err.empty())
        return cls->name + "." + op->name + ": " + err;
    Value r = op->call(target, converted);
    if (result) *result = std::move(r);
    return {};
}

namespace detail {

std::string expectNumber(const Value& v, bool integral, double& out) {
    if (v.is<std::int64_t>()) {
        out = static_cast<double>(v.as<std::int64_t>());
        return {};
    }
    if (v.is<double>()) {
        out = v.as<double>();
        // Infinity must be refused before the floor test, which it would pass, since floor(inf)
        // equals inf.
        if (!std::isfinite(out)) return "expected a finite number";
        if (integral && std::floor(out) != out) return "expected an integer, got " + std::to_string(out);
        return {};
    }
    return std::string("expected ") + (integral ? "an int" : "a number") + ", got " + v.typeName();
}

std::string toVec3(const Value& v, Vec3& out) {
    if (v.is<Vec3>()) {
        out = v.as<Vec3>();
        return {};
    }
    if (v.is<ValueList>() && v.as<ValueList>().size() == 3) {
        auto& l = v.as<ValueList>();
        for (int i = 0; i < 3; ++i) {
            // A wrong element stops the loop with the earlier ones already stored, so out is
            // meaningful only on success.
            if (!l[i].isNumber()) return "expected [x, y, z] numbers";
            out[i] = static_cast<float>(l[i].number());
        }
        return {};
    }
    return "expected [x, y, z], got " + v.typeName();
}

std::string toColor(const Value& v, Color& out) {
    if (v.is<Color>()) {
        out = v.as<Color>();
        return {};
    }
    if (v.is<ValueList>()) {
        auto& l = v.as<ValueList>();
        if (l.size() == 3 || l.size() == 4) {
            // Alpha starts at 1, so [0.2, 0.4, 0.6] becomes a colour with alpha 1.
            float c[4] = {1, 1, 1, 1};
            for (std::size_t i = 0; i < l.size(); ++i) {
                if (!l[i].isNumber()) return "expected [r, g, b(, a)] numbers";
                c[i] = static_cast<float>(l[i].number());
            }
            out = {c[0], c[1], c[2], c[3]};
            return {};
        }
    }
    return "expected [r, g, b(, a)], got " + v.typeName();
}

std::string toEvent(const Value& v, Event& out) {
    if (!v.is<ValueList>()) return "expected a list of bindings, got " + v.typeName();
    // Collected apart and moved into out at the end, so a bad binding leaves the event's old list
    // as it was. Listeners added from code are not touched.
    std::vector<Binding> bindings;
    for (auto& item : v.as<ValueList>()) {
        const Value* target = item.member("target");
        const Value* op = item.member("op");
        if (!target || !target->is<RefValue>() || !op || !op->is<std::string>())
            return "a binding needs a target component and an op";
        // The id may name a node or a destroyed object; the cast yields null for both, since
        // dynamic_cast accepts a null pointer.
        auto* comp = dynamic_cast<Component*>(Object::find(target->as<RefValue>().id));
        if (!comp) return "a binding's target is not a component";
        const ClassInfo* cls = comp->classInfo();
        const OperationInfo* info = cls ? cls->operation(op->as<std::string>()) : nullptr;
        if (!info) return "class " + std::string(comp->className()) + " has no operation '" + op->as<std::string>() + "'";
        Value arg;
        if (const Value* a = item.member("arg")) {
            // Converted here as well as in callOperation, so a wrong argument is reported when the
            // event is set and not first when it fires.
            if (auto err = convertArgument(info->arg, *a, arg); !err.empty()) return info->name + ": " + err;
        } else if (info->arg != ArgKind::None) {
            return info->name + " needs " + argKindName(info->arg);
        }
        bindings.push_back(Binding{Ref<Component>(comp), op->as<std::string>(), std::move(arg)});
    }
    out.bindings = std::move(bindings);
    return {};
}

Value fromEvent(const Event& e) {
    ValueList out;
    for (auto& b : e.bindings) {
        Component* c = b.target.get();
        ValueMap m;
        // A destroyed target is written as a null value, which toEvent refuses when it reads the
        // list back.
        m.emplace_back("target", c ? Value(RefValue{c->objectId()}) : Value());
        m.emplace_back("op", b.operation);
        if (!b.argument.isNull()) m.emplace_back("arg", b.argument);
        out.push_back(std::move(m));
    }
    return out;
}

} // namespace detail

void Event::invoke() const {
    // Copy: a handler may rebind or destroy the event's owner.
    auto bindings_ = bindings;
    auto listeners = listeners_;
    for (auto& b : bindings_) {
        // Looked up per binding, so a target destroyed by an earlier binding in this same run is
        // noticed.
        Component* c = b.target.get();
        if (!c) {
            log("Event binding '" + b.operation + "' skipped: its target is gone");
            continue;
        }
        if (auto err = callOperation(*c, b.operation, b.argument); !err.empty()) log("Event binding: " + err);
    }
    for (auto& l : listeners) l();
}

} // namespace rv
