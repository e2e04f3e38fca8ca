// The consent-region answer comes from the web: any bytes parse or are refused without a crash.
#include <cstdint>
#include <string_view>

#include "game/services/ConsentAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto r = rv::game::parseConsentAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)r;
    return 0;
}
