/*
 * Inspects the variant inside a Value without throwing: a held type that does not fit gives 0 from
 * number() and nullptr from member().
 */
#include "engine/core/Value.h"

namespace rv {

double Value::number() const {
    if (auto* i = std::get_if<std::int64_t>(&data)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&data)) return *d;
    if (auto* b = std::get_if<bool>(&data)) return *b ? 1.0 : 0.0;
    return 0.0;
}

const Value* Value::member(std::string_view key) const {
    if (auto* m = std::get_if<ValueMap>(&data)) {
        // A linear search in stored order, so the first of duplicate keys wins.
        for (auto& [k, v] : *m)
            if (k == key) return &v;
    }
    return nullptr;
}

std::string Value::typeName() const {
    // The numbers follow the order of the alternatives in data and must change with it.
    switch (data.index()) {
    case 0: return "null";
    case 1: return "bool";
    case 2: return "int";
    case 3: return "float";
    case 4: return "string";
    case 5: return "vector3";
    case 6: return "colour";
    case 7: return "reference";
    case 8: return "list";
    default: return "object";
    }
}

} // namespace rv
