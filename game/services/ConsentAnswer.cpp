/*
 * Turns the answer's text into a ConsentResponse, or nullopt when it is too long or not a JSON
 * object; malformed text gives a discarded value instead of an exception.
 */
#include "game/services/ConsentAnswer.h"

#include <nlohmann/json.hpp>

namespace rv::game {

std::optional<ConsentResponse> parseConsentAnswer(std::string_view text) {
    if (text.size() > kMaxConsentAnswerBytes) return std::nullopt;
    auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    ConsentResponse r;
    auto it = doc.find("is_request_in_eea_or_unknown");
    if (it == doc.end() || it->is_null()) return r;
    // Both "true" and true become the text true; an array or object leaves the field empty.
    if (it->is_string()) r.is_request_in_eea_or_unknown = it->get<std::string>();
    else if (it->is_primitive()) r.is_request_in_eea_or_unknown = it->dump();
    return r;
}

} // namespace rv::game
