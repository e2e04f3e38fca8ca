#include "game/services/SwitchBody.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/WebService.h"

#include <cstdint>

namespace rv::game {
namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
} // namespace

std::optional<int> parseSwitchBody(std::string_view body) {
    std::size_t b = 0, e = body.size();
    while (b < e && isSpace(body[b])) ++b;
    while (e > b && isSpace(body[e - 1])) --e;
    if (b == e) return std::nullopt;
    bool negative = false;
    if (body[b] == '+' || body[b] == '-') {
        negative = body[b] == '-';
        ++b;
    }
    if (b == e) return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = b; i < e; ++i) {
        const char c = body[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 2147483648LL) return std::nullopt;  // beyond the 32-bit range either way
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<int>(value);
}

Routine fetchRemoteSwitch(std::string url, std::string key, int offline, std::string offlineLog) {
    auto request = webClient().get(url);
    // The request stays owned by this frame; the wait holds only a plain pointer to it.
    auto untilDone = waitForRequest(*request);
    co_await untilDone;
    if (!request->error().empty()) {
        if (!offlineLog.empty()) log(offlineLog);
        engine().prefs().setInt(key, offline);
        co_return;
    }
    auto number = parseSwitchBody(request->text());
    if (!number) co_return;  // not one whole number: the stored value stays
    log(std::to_string(*number));
    engine().prefs().setInt(key, *number);
}

} // namespace rv::game
