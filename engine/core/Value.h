#pragma once
// A dynamically typed value: what scene files, the harness and invoke-by-name pass to reflected
// fields and operations.
#include "engine/base/Math.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rv {

struct Value;
/// A reference to an engine object (a node or a component).
struct RefValue {
    ObjectId id;
    friend bool operator==(const RefValue&, const RefValue&) = default;
};
using ValueList = std::vector<Value>;
using ValueMap = std::vector<std::pair<std::string, Value>>;

struct Value {
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Vec3, Color, RefValue, ValueList,
                 ValueMap>
        data;

    Value() = default;
    Value(bool b) : data(b) {}
    Value(int i) : data(static_cast<std::int64_t>(i)) {}
    Value(std::int64_t i) : data(i) {}
    Value(float f) : data(static_cast<double>(f)) {}
    Value(double d) : data(d) {}
    Value(const char* s) : data(std::string(s)) {}
    Value(std::string s) : data(std::move(s)) {}
    Value(Vec3 v) : data(v) {}
    Value(Color c) : data(c) {}
    Value(RefValue r) : data(r) {}
    Value(ValueList l) : data(std::move(l)) {}
    Value(ValueMap m) : data(std::move(m)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(data); }
    bool isNumber() const {
        return std::holds_alternative<std::int64_t>(data) || std::holds_alternative<double>(data);
    }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(data);
    }
    template <class T>
    const T& as() const {
        return std::get<T>(data);
    }
    /// Number as double (bools count as 0/1); 0 for anything else.
    double number() const;
    /// A member of a map value, or nullptr.
    const Value* member(std::string_view key) const;
    /// Short human-readable type name, for error messages.
    std::string typeName() const;
};

} // namespace rv
