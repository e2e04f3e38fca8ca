#pragma once
// Texts, log lines and event names of the ads and online services, each kept in one place.
#include <string>

namespace rv::game::texts {

// Reward button.
inline const std::string LoadingVideoAdFor = "LOADING VIDEO AD FOR $";
inline const std::string WatchVideoAdToGet = "WATCH VIDEO AD TO GET $";
inline const std::string OpeningVideoAd = "OPENING VIDEO AD...";
inline const std::string LoadingVideoAd = "LOADING VIDEO AD...";
inline const std::string NoVideoAd = "NO VIDEO AD, TRY AGAIN LATER";
inline const std::string RewardPaid = "= $";

} // namespace rv::game::texts
