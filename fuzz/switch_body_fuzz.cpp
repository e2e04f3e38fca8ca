// The remote switches' bodies come from the web: any bytes parse or are refused, and a number
// that parses prints back to the same digits.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/services/SwitchBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    auto value = rv::game::parseSwitchBody(body);
    if (!value) return 0;
    auto again = rv::game::parseSwitchBody(std::to_string(*value));
    if (!again || *again != *value) std::abort();
    return 0;
}
