#include "game/services/SwitchBody.h"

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

} // namespace rv::game
