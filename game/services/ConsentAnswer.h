#pragma once
// The consent-region query's answer: a JSON object of which only `is_request_in_eea_or_unknown`
// is read, as text. Any bytes are accepted; what is not a JSON object is "unparsable".
#include <optional>
#include <string>
#include <string_view>

namespace rv::game {

struct ConsentResponse {
    /// The member's value as text ("" when missing). A JSON string gives its characters; a
    /// literal (true, false, a number) its JSON spelling.
    std::string is_request_in_eea_or_unknown;
};

/// Largest answer parsed; a longer one counts as unparsable.
inline constexpr std::size_t kMaxConsentAnswerBytes = 256 * 1024;

std::optional<ConsentResponse> parseConsentAnswer(std::string_view text);

} // namespace rv::game
