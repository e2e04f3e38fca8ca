// The game's synthesised clips: present by name, in range, and the loops without a seam.
#include "engine/audio/AudioClip.h"
#include "game/settings/GameSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace rv;
namespace sounds = rv::game::sounds;

TEST(GameSounds, EveryClipIsThereAudibleAndInRange) {
    struct Row {
        const char* name;
        float minLength, maxLength;
        bool loops;
    } rows[] = {{sounds::Click, 0.02f, 0.2f, false},    {sounds::Pickup, 0.2f, 1.0f, false},
                {sounds::Ambient, 4.0f, 12.0f, true},   {sounds::EngineHum, 0.5f, 2.0f, true},
                {sounds::MenuMusic, 16.0f, 64.0f, true}};
    for (auto& r : rows) {
        AudioClipPtr clip = AudioClip::find(r.name);
        ASSERT_TRUE(clip) << r.name;
        EXPECT_GE(clip->length(), r.minLength) << r.name;
        EXPECT_LE(clip->length(), r.maxLength) << r.name;
        const auto& s = clip->samples();
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.3f) << r.name;
        EXPECT_LE(peak, 1.0f) << r.name;
        if (r.loops) {
            // The jump from the last sample back to the first is no larger than the clip's own steps.
            float maxStep = 0;
            for (std::size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::abs(s[i] - s[i - 1]));
            EXPECT_LE(std::abs(s.front() - s.back()), maxStep * 1.5f + 1e-3f) << r.name;
        }
    }
}

} // namespace
