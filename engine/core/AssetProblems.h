#pragma once
// Asset files that are there to be used but could not be (missing, damaged, not a picture):
// each one logged once, and kept so a host can show the player what is wrong and where.
#include <cstddef>
#include <string>
#include <vector>

namespace rv {

struct AssetProblem {
    std::string file;    ///< as the game asked for it, relative to the asset folder
    std::string reason;  ///< what went wrong, with the full path where one was found
};

class AssetProblems {
public:
    /// Records a file that could not be used, logging it (with `where`, the full path, when
    /// known) the first time; "" reason: unknown.
    static void report(const std::string& file, const std::string& reason, const std::string& where = "");
    /// Every file reported so far, in the order they were first reported.
    static std::vector<AssetProblem> all();
    /// How many files have been reported: a host compares it with the count it last showed.
    static std::size_t count();
    /// Forgets them all (tests).
    static void clear();
};

} // namespace rv
