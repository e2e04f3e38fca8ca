/*
 * Registers the in-memory sink as the default and gives scripts access to the engine's current
 * one.
 */
#include "game/platform/AnalyticsSdk.h"

#include "engine/core/Engine.h"

#include <memory>

namespace rv::game {
namespace {
[[maybe_unused]] const bool registered =
    registerDefaultService<AnalyticsSdk>([](Engine&) { return std::make_shared<MemoryAnalytics>(); });
} // namespace

// read_ is an index into events, so events must not shrink between calls.
std::vector<std::string> MemoryAnalytics::take() {
    std::vector<std::string> out(events.begin() + static_cast<std::ptrdiff_t>(read_), events.end());
    read_ = events.size();
    return out;
}

AnalyticsSdk& analytics() { return *engine().service<AnalyticsSdk>(); }

} // namespace rv::game
