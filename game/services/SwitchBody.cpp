/*
 * Reads a remote switch's answer as a strict integer and stores it in the preferences.
 * storeSwitchAnswer needs a finished request: an error stores the offline value, otherwise the
 * body goes through parseSwitchBody, and a malformed one changes nothing.
 */
#include "game/services/SwitchBody.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/net/WebRequest.h"
#include "engine/prefs/PrefStore.h"

#include <cstdint>
#include <string>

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
    // A lone sign has no digits and is refused.
    if (b == e) return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = b; i < e; ++i) {
        const char c = body[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checking at each digit keeps the 64-bit value from overflowing on long bodies.
        // 2147483648 passes here because "-2147483648" is valid; without the minus, the test after
        // the loop refuses it.
        if (value > 2147483648LL) return std::nullopt;  // beyond the 32-bit range either way
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<int>(value);
}

void storeSwitchAnswer(const WebRequest& request, const char* key, int offline, const char* offlineLog) {
    if (!request.error().empty()) {
        if (offlineLog) log(offlineLog);
        engine().prefs().setInt(key, offline);
        return;
    }
    auto number = parseSwitchBody(request.text());
    if (!number) return;
    log(std::to_string(*number));
    engine().prefs().setInt(key, *number);
}

} // namespace rv::game
