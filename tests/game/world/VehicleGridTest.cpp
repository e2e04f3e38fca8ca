// The vehicle grid: every vehicle within the asked distance is among those it gives, in the
// order of the engine's live list, after vehicles move, come and go.
#include "engine/core/Engine.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/VehicleGrid.h"
#include "support/EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace rv;
using namespace rv::game;

class VehicleGridTest : public rv::test::EngineFixture {
public:
    VehicleController* vehicle(Vec3 at) {
        SceneNode* n = scene.createNode("Car");
        n->setPosition(at);
        return n->addComponent<VehicleController>();
    }

    // Every live vehicle within `radius` across the ground is given, and what is given keeps
    // the live list's order.
    void expectSees(Vec3 at, float radius, const std::string& row) {
        std::vector<VehicleController*> live;
        engine.liveComponents(live);
        const std::vector<VehicleController*> seen = VehicleGrid::current().near(at, radius);
        std::size_t from = 0;
        for (VehicleController* v : seen) {
            auto it = std::find(live.begin() + static_cast<std::ptrdiff_t>(from), live.end(), v);
            ASSERT_NE(it, live.end()) << row << ": given twice, out of order or not live";
            from = static_cast<std::size_t>(it - live.begin()) + 1;
        }
        for (VehicleController* v : live) {
            const Vec3 p = v->node().position();
            if (std::hypot(p.x - at.x, p.z - at.z) > radius) continue;
            EXPECT_NE(std::find(seen.begin(), seen.end(), v), seen.end())
                << row << ": the vehicle at " << p.x << ", " << p.z << " is missing";
        }
    }
};

TEST_F(VehicleGridTest, EveryVehicleNearEnoughIsSeenAfterMovesArrivalsAndDepartures) {
    std::vector<VehicleController*> cars;
    for (int i = 0; i < 40; ++i)  // a spread over several cells, both sides of zero
        cars.push_back(vehicle({float(i % 8) * 23.0f - 90.0f, 0, float(i / 8) * 41.0f - 100.0f}));
    struct Row {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Row> rows = {
        {"as placed", [] {}},
        {"one moved far", [&] { cars[3]->node().setPosition({400, 0, -300}); }},
        {"one moved onto a cell edge", [&] { cars[5]->node().setPosition({VehicleGrid::kCell, 0, -VehicleGrid::kCell}); }},
        {"one arrived", [&] { cars.push_back(vehicle({1, 0, 2})); }},
        {"one switched off", [&] { cars[7]->node().setActive(false); }},
        {"one destroyed", [&] { engine.destroyImmediate(&cars[9]->node()); }},
    };
    const std::vector<std::pair<Vec3, float>> looks = {
        {{0, 0, 0}, 10}, {{0, 0, 0}, 60}, {{-90, 0, -100}, 25}, {{400, 0, -300}, 1},
        {{32, 0, -32}, 0}, {{5, 0, 5}, 5000}, {{-1000, 0, 1000}, 30},
    };
    for (const Row& row : rows) {
        row.change();
        for (const auto& [at, radius] : looks) expectSees(at, radius, row.name);
    }
}

} // namespace
