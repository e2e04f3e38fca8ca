// What the game keeps per engine (the SDKs, the vehicle settings, the desktop keys, the loading
// target): a second engine in the same process starts from its own and leaves the first one's
// alone, and a double put on an engine goes with it.
#include "engine/core/Engine.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/menus/LoadingScreenManager.h"
#include "game/platform/AdSdk.h"
#include "game/platform/AnalyticsSdk.h"
#include "game/platform/LocalAdNetwork.h"
#include "game/platform/LocalSocial.h"
#include "game/vehicle/DesktopInput.h"
#include "game/vehicle/VehicleControlSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace rv::game::test {
namespace {

// Each entry is followed by a semicolon, so an empty list gives an empty string and a list with
// any entry gives a different one.
std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (auto& s : v) out += s + ";";
    return out;
}

// The read and change functions take no engine; they act on whichever is current. Constructing
// inner makes it current, and its destruction hands that role back to outer, so the same read
// function looks at each engine in turn.
TEST(EngineSlots, TwoEnginesKeepTheirOwn) {
    struct Row {
        const char* what;
        std::function<void()> change;       // on the current engine
        std::function<std::string()> read;  // from the current engine
    } rows[] = {
        {"analytics", [] { analytics().logEvent("inner"); },
         [] { return joined(dynamic_cast<MemoryAnalytics&>(analytics()).events); }},
        {"ad network", [] { dynamic_cast<LocalAdNetwork&>(adSdk()).config().loadDelaySeconds = 7; },
         [] { return std::to_string(dynamic_cast<LocalAdNetwork&>(adSdk()).config().loadDelaySeconds); }},
        {"social network", [] { socialSdk().activateApp(); },
         [] { return std::to_string(dynamic_cast<LocalSocial&>(socialSdk()).activations); }},
        {"vehicle settings", [] { VehicleControlSettings::get().tiltSteering = true; },
         [] { return std::to_string(VehicleControlSettings::get().tiltSteering); }},
        {"desktop keys", [] { DesktopInput::setKey("W", true); },
         [] { return std::to_string(DesktopInput::action("gas")); }},
        {"loading target", [] { LoadingScreenManager::pending().sceneToLoad = 3; },
         [] { return std::to_string(LoadingScreenManager::pending().sceneToLoad); }},
    };
    // Each row gets a fresh pair of engines, so a change made by one row cannot affect the next.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Engine outer;
        outer.setPrefs(std::make_unique<MemoryPrefStore>());
        // Taken while outer is the only engine, this is the value for both later comparisons.
        const std::string before = r.read();
        {
            Engine inner;
            inner.setPrefs(std::make_unique<MemoryPrefStore>());
            EXPECT_EQ(r.read(), before) << "a new engine starts from its own";
            r.change();
            // Without this check a change that did nothing would let the last comparison pass.
            EXPECT_NE(r.read(), before);
        }
        // The inner engine is destroyed by now, so this reads from outer again.
        EXPECT_EQ(r.read(), before) << "the first engine kept its own";
    }
}

// Weak pointers watch the doubles without keeping them alive. The shared pointers a, n and s and
// the inner engine all end at the same brace, so a double that outlives it must be held by
// something else, such as a slot shared between engines.
TEST(EngineSlots, ADoublePutOnAnEngineGoesWithIt) {
    std::weak_ptr<AnalyticsSdk> analyticsDouble;
    std::weak_ptr<AdSdk> adDouble;
    std::weak_ptr<SocialSdk> socialDouble;
    Engine outer;
    {
        Engine inner;
        auto a = std::make_shared<MemoryAnalytics>();
        auto n = std::make_shared<LocalAdNetwork>();
        auto s = std::make_shared<LocalSocial>();
        inner.setService<AnalyticsSdk>(a);
        inner.setService<AdSdk>(n);
        inner.setService<SocialSdk>(s);
        analyticsDouble = a;
        adDouble = n;
        socialDouble = s;
        // The free functions must find the very objects registered on inner, not defaults made for
        // it.
        EXPECT_EQ(&analytics(), a.get());
        EXPECT_EQ(&adSdk(), n.get());
        EXPECT_EQ(&socialSdk(), s.get());
        // The comparison also holds if outer has no such service yet, since null differs from the
        // double.
        EXPECT_NE(outer.service<AnalyticsSdk>(), a.get());
    }
    EXPECT_TRUE(analyticsDouble.expired());
    EXPECT_TRUE(adDouble.expired());
    EXPECT_TRUE(socialDouble.expired());
    // No double was registered on outer, so the cast finds the default, and reaching it shows that
    // outer is current again.
    EXPECT_NE(dynamic_cast<MemoryAnalytics*>(&analytics()), nullptr) << "the first engine has its default";
}

} // namespace
} // namespace rv::game::test
