// Scene nodes keep their world transform between changes: after any change, every node's world
// values equal the ones recomputed from the local transforms, and the versions tell who moved.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace rv;

// The world matrix recomputed from the local values up the parent chain, without the cache.
Mat4 recomputed(const SceneNode& n) {
    // Read from right to left: a point is scaled first, then rotated, then moved. Another order
    // would give different matrices as soon as a node has both a scale and a rotation.
    const Mat4 local = glm::translate(Mat4(1.0f), n.localPosition()) * glm::mat4_cast(n.localRotation()) *
                       glm::scale(Mat4(1.0f), n.localScale());
    return n.parent() ? recomputed(*n.parent()) * local : local;
}

// Multiplies the rotations alone instead of taking them out of the world matrix, where an uneven
// scale such as {1, 3, 1} above a rotated child would mix shear into the axes.
Quat recomputedRotation(const SceneNode& n) {
    return n.parent() ? recomputedRotation(*n.parent()) * n.localRotation() : n.localRotation();
}

// Compares all world values a node offers with the recomputed ones; row names the table row in
// failure messages. The inverse exists because none of the scales used here is zero.
void expectSameWorld(const SceneNode& n, const std::string& row) {
    const Mat4 want = recomputed(n);
    const Mat4 inverse = glm::inverse(want);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(n.localToWorld()[c][r], want[c][r], 1e-4f) << row << ": " << n.name << " [" << c << "][" << r << "]";
            EXPECT_NEAR(n.worldToLocal()[c][r], inverse[c][r], 1e-4f) << row << ": " << n.name << " inverse";
        }
    // glm stores matrices by column, so index 3 is the last column, the translation.
    const Vec3 at = Vec3(want[3]);
    EXPECT_NEAR(glm::distance(n.position(), at), 0.0f, 1e-4f) << row << ": " << n.name << " position";
    // A quaternion and its negative are the same rotation, so the dot product of equal rotations
    // may be 1 or -1.
    EXPECT_NEAR(std::fabs(glm::dot(n.rotation(), recomputedRotation(n))), 1.0f, 1e-5f) << row << ": " << n.name << " rotation";
}

// Goes down the whole subtree, so it also reaches nodes that all() does not know, such as the
// child F added by one row.
void expectSameWorldBelow(const SceneNode& n, const std::string& row) {
    expectSameWorld(n, row);
    for (auto& ch : n.children()) expectSameWorldBelow(*ch, row);
}

// A (root) > B > C > D, and E, another root.
class SceneNodeWorldTest : public ::testing::Test {
public:
    // Runs before the test and again for each row of the first test. It adds to the same scene, so
    // the old roots have to be destroyed before it is called again. The turned and scaled parents
    // make a wrong order of multiplication show up in the children.
    void SetUp() override {
        a = scene.createNode("A");
        b = a->createChild("B");
        c = b->createChild("C");
        d = c->createChild("D");
        e = scene.createNode("E");
        a->setLocalPosition({10, 0, 0});
        a->setLocalEulerAngles({0, 90, 0});
        b->setLocalPosition({0, 2, 1});
        b->setLocalScale({2, 2, 2});
        c->setLocalPosition({1, 0, 0});
        c->setLocalEulerAngles({30, 0, 10});
        d->setLocalPosition({0, 0, 3});
        e->setLocalPosition({-5, 1, 4});
        e->setLocalEulerAngles({0, -45, 0});
    }
    // The pointers as SetUp left them, including those to nodes destroyed since. After a change
    // that may destroy nodes, go through a Ref instead.
    std::vector<SceneNode*> all() const { return {a, b, c, d, e}; }

    Engine engine;
    Scene& scene = engine.scenes().createScene("Test");
    SceneNode *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
};

TEST_F(SceneNodeWorldTest, EveryChangeLeavesEveryWorldTransformAsRecomputed) {
    // One change and its expected effect. The node names are single letters, so the strings serve
    // as sets: "BCD" means B, C and D.
    struct Row {
        const char* name;
        std::function<void(SceneNodeWorldTest&)> change;
        std::string moved;     // nodes whose transform version must change
        std::string touched;   // nodes whose subtree version must change
        std::function<void(SceneNodeWorldTest&)> before = nullptr;  // done and read before the change
    };
    // A transform version changes for the altered node and all below it, a subtree version for the
    // altered node and all above it. Rotating B thus moves BCD and touches AB. A reparent touches
    // the old and the new line of parents: C going from B to E gives ABCE. Destroying C or adding
    // a child to it moves none of the nodes that remain.
    const std::vector<Row> rows = {
        {"move a leaf", [](SceneNodeWorldTest& t) { t.d->setLocalPosition({1, 1, 1}); }, "D", "ABCD"},
        {"rotate a middle node", [](SceneNodeWorldTest& t) { t.b->setLocalEulerAngles({0, 0, 45}); }, "BCD", "AB"},
        {"scale the root", [](SceneNodeWorldTest& t) { t.a->setLocalScale({1, 3, 1}); }, "ABCD", "A"},
        {"place in the world", [](SceneNodeWorldTest& t) { t.c->setPosition({0, 0, 0}); }, "CD", "ABC"},
        {"turn in the world", [](SceneNodeWorldTest& t) { t.c->setRotation(quatFromEuler({0, 10, 0})); }, "CD", "ABC"},
        {"reparent, world stays", [](SceneNodeWorldTest& t) { t.c->setParent(t.e); }, "CD", "ABCE"},
        {"reparent, local stays", [](SceneNodeWorldTest& t) { t.c->setParent(t.e, false); }, "CD", "ABCE"},
        {"reparent to a root", [](SceneNodeWorldTest& t) { t.c->setParent(nullptr, false); }, "CD", "ABC"},
        {"move the new parent", [](SceneNodeWorldTest& t) { t.e->setLocalPosition({7, 7, 7}); }, "CDE", "E",
         [](SceneNodeWorldTest& t) { t.c->setParent(t.e); }},
        {"move the old parent after a reparent", [](SceneNodeWorldTest& t) { t.b->setLocalPosition({0, -9, 0}); }, "B",
         "AB", [](SceneNodeWorldTest& t) { t.c->setParent(t.e); }},
        {"destroy a middle node", [](SceneNodeWorldTest& t) { t.engine.destroyImmediate(t.c); }, "", "AB"},
        {"child added under a read parent",
         [](SceneNodeWorldTest& t) { t.c->createChild("F")->setLocalPosition({0, 5, 0}); }, "", "ABC"},
        {"several changes between reads",
         [](SceneNodeWorldTest& t) {
             t.d->setLocalPosition({4, 0, 0});
             t.b->setLocalPosition({0, 0, 9});  // D is stale already: the mark stops there
             t.d->setLocalScale({1, 2, 1});
         },
         "BCD", "ABCD"},
    };
    for (const Row& row : rows) {
        while (!scene.roots().empty()) engine.destroyImmediate(scene.roots().back().get());
        // Gives the row a fresh tree, so no row depends on the changes of those before it.
        SetUp();
        if (row.before) row.before(*this);
        std::map<std::string, std::uint64_t> version, subtree;
        for (SceneNode* n : all()) {
            n->localToWorld();  // every cache fresh before the change
            version[n->name] = n->transformVersion();
            subtree[n->name] = n->subtreeVersion();
        }
        // Taken before the change, because a row may destroy nodes. The Ref of a destroyed node
        // gives null, and of D too when its parent C is destroyed.
        const Ref<SceneNode> refs[] = {Ref<SceneNode>(a), Ref<SceneNode>(b), Ref<SceneNode>(c), Ref<SceneNode>(d),
                                       Ref<SceneNode>(e)};
        row.change(*this);
        for (const Ref<SceneNode>& ref : refs) {
            SceneNode* n = ref.get();
            if (!n) continue;  // destroyed by the row
            expectSameWorldBelow(*n, row.name);
            const bool moved = row.moved.find(n->name) != std::string::npos;
            // Only whether the version differs is checked, not by how much, so a row with several
            // changes may raise it more than once. Both directions count: a node that did not move
            // must keep its version, or users of the version would do needless work.
            EXPECT_EQ(n->transformVersion() != version[n->name], moved) << row.name << ": " << n->name << " version";
            const bool touched = row.touched.find(n->name) != std::string::npos;
            EXPECT_EQ(n->subtreeVersion() != subtree[n->name], touched) << row.name << ": " << n->name << " subtree";
        }
    }
}

TEST_F(SceneNodeWorldTest, ComponentsAndActivationTouchTheSubtreeButMoveNothing) {
    struct Row {
        const char* name;
        std::function<void(SceneNodeWorldTest&)> change;
    };
    // An empty component added by its C++ type. It is not named in a scene file, so it needs no
    // reflection.
    struct Marker : Component {};
    // The rows build on each other in this order, on one tree: the second destroys the Marker that
    // the first added, and the fourth undoes the third.
    const std::vector<Row> rows = {
        {"component added", [](SceneNodeWorldTest& t) { t.c->addComponent<Marker>(); }},
        {"component destroyed",
         [](SceneNodeWorldTest& t) { t.engine.destroyImmediate(t.c->getComponent<Marker>()); }},
        {"deactivated", [](SceneNodeWorldTest& t) { t.c->setActive(false); }},
        {"activated again", [](SceneNodeWorldTest& t) { t.c->setActive(true); }},
    };
    for (const Row& row : rows) {
        for (SceneNode* n : all()) n->localToWorld();
        std::map<std::string, std::uint64_t> version, subtree;
        for (SceneNode* n : all()) {
            version[n->name] = n->transformVersion();
            subtree[n->name] = n->subtreeVersion();
        }
        row.change(*this);
        for (SceneNode* n : all()) {
            EXPECT_EQ(n->transformVersion(), version[n->name]) << row.name << ": " << n->name;
            // C, where the change happens, and its ancestors. D lies below it and E in another
            // tree, so both keep their subtree versions.
            const bool touched = n == a || n == b || n == c;
            EXPECT_EQ(n->subtreeVersion() != subtree[n->name], touched) << row.name << ": " << n->name;
        }
    }
}

} // namespace
