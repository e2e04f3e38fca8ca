#pragma once
// The scene's small effects in two draws: puffs (dust, exhaust, splashes) as little lit
// diamonds that rise, grow and shrink away, and skid marks as dark strips on the ground. Both
// are fixed budgets; a new puff or mark past the budget takes the place of the oldest. Every
// vehicle's effects go to the one field of its scene (fieldFor makes it on first use).
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include <cstdint>
#include <memory>
#include <vector>

namespace rv {
class Mesh;
class Scene;
}  // namespace rv

namespace rv::game {

class ParticleField : public Behaviour {
public:
    static constexpr std::size_t kMaxPuffs = 160;
    static constexpr std::size_t kMaxMarks = 240;

    struct Puff {
        Vec3 position{0}, velocity{0};
        Color colour;
        float size = 0.3f;    ///< metres across at birth
        float growth = 1.0f;  ///< metres per second it widens
        float life = 1.0f;    ///< seconds in all
        float age = 0;
    };

    void awake() override;
    void lateUpdate() override;

    /// Adds a puff.
    void emit(const Puff& p);
    /// Adds a strip of skid mark from a to b (on the ground), `width` across.
    void mark(Vec3 a, Vec3 b, float width);

    std::size_t puffCount() const { return puffs_.size(); }
    std::size_t markCount() const { return marks_.size(); }

    /// The field of a scene: the one under its node "Effects", made when there is none.
    static ParticleField& fieldFor(Scene& scene);

private:
    struct Mark {
        Vec3 a, b;
        float width;
    };
    void rebuildPuffs();
    void rebuildMarks();
    std::vector<Puff> puffs_;
    std::vector<Mark> marks_;
    std::size_t nextMark_ = 0;
    bool marksChanged_ = false;
    Ref<SceneNode> puffNode_, markNode_;
    std::shared_ptr<Mesh> puffMesh_, markMesh_;
};

}  // namespace rv::game
