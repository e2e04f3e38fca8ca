#include "game/platform/AnalyticsSdk.h"

namespace rv::game {
namespace {
std::shared_ptr<AnalyticsSdk>& installed() {
    static std::shared_ptr<AnalyticsSdk> sdk = std::make_shared<MemoryAnalytics>();
    return sdk;
}
} // namespace

std::vector<std::string> MemoryAnalytics::take() {
    std::vector<std::string> out(events.begin() + static_cast<std::ptrdiff_t>(read_), events.end());
    read_ = events.size();
    return out;
}

AnalyticsSdk& analytics() { return *installed(); }
void setAnalytics(std::shared_ptr<AnalyticsSdk> sdk) {
    installed() = sdk ? std::move(sdk) : std::make_shared<MemoryAnalytics>();
}

} // namespace rv::game
