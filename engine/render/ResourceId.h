#pragma once
// A process-unique number for a GPU-side copy to be keyed by. A copied or moved-into object
// gets a fresh number: two objects never share one, even at a recycled address.
#include <atomic>
#include <cstdint>

namespace rv {

class ResourceId {
public:
    ResourceId() : value_(next()) {}
    ResourceId(const ResourceId&) : value_(next()) {}
    ResourceId& operator=(const ResourceId&) { return *this; }
    std::uint64_t value() const { return value_; }

private:
    static std::uint64_t next() {
        static std::atomic<std::uint64_t> counter{0};
        return ++counter;
    }
    std::uint64_t value_;
};

} // namespace rv
