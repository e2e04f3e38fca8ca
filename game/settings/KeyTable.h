#pragma once
// The 25 bonus codes: fixed at build time and identical for every player (six distinct upper-case
// letters each; codes drawn on one device are entered on another, so never change them).
#include <array>

namespace rv::game::settings {

inline constexpr std::array<const char*, 25> kBonusKeys{
    "QZRTVM", "HBKWPX", "LMDNCJ", "FGYSQA", "TRWEBN", "KJHXUZ", "PLMQVD", "CXZAWS", "NVBYTR",
    "GHJKLQ", "WQERTY", "ZXCVBM", "ASDFGH", "POIUYT", "MNBVCX", "LKJHGF", "QAZWSX", "EDCRFV",
    "TGBYHN", "UJMIKO", "PLOKIJ", "BHUVGY", "XSWCDE", "RFVTGB", "YHNUJM",
};

} // namespace rv::game::settings
