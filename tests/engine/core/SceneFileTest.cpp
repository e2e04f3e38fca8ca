// Scene files: fields, references, bindings, templates, includes, errors; background loads.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneFile.h"
#include "engine/ui/UiButton.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace rv;

// Offers one field of each kind the scene files here must fill: number, text, node handle,
// component handle and list of handles. Its two operations serve as targets for button bindings.
class Counter : public Behaviour {
public:
    int count = 0;
    float speed = 0;
    std::string label;
    Ref<SceneNode> target;
    Ref<Counter> peer;
    std::vector<Ref<SceneNode>> list;
    void Add(int n) { count += n; }
    void Bump() { ++count; }
};

// The strings are the keys that scene files use. A key that is not registered here makes the load
// fail, as the 'missing' case below expects.
RV_REFLECT(Counter) {
    c.field("count", &Counter::count);
    c.field("speed", &Counter::speed);
    c.field("label", &Counter::label);
    c.field("target", &Counter::target);
    c.field("peer", &Counter::peer);
    c.field("list", &Counter::list);
    c.op("Add", &Counter::Add);
    c.op("Bump", &Counter::Bump);
}

// Owns a scratch folder for the length of one test: created in the constructor and deleted with
// all its contents in the destructor.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // The process id separates test runs going on at the same time, and the object's address
        // separates instances within one process.
        path = std::filesystem::temp_directory_path() / ("rv-scene-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    // The name may contain subfolders, which are created first. The stream is a temporary, so the
    // file is flushed and closed by the end of the statement, before a load can read it.
    void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((path / name).parent_path());
        std::ofstream(path / name) << text;
    }
};

class SceneFileTest : public ::testing::Test {
protected:
    Engine engine;
    TempDir dir;
    // Goes through a real file instead of parsing the string directly, so error messages carry the
    // name s.json. A second call in the same test overwrites that file.
    Scene* load(const std::string& text, std::string* error = nullptr) {
        dir.write("s.json", text);
        return engine.scenes().loadSceneFileNow(dir.path / "s.json", error);
    }
    // Expects the load to fail and hands back its message. A load that succeeds is reported as a
    // test failure here, and the returned text is then empty.
    std::string loadError(const std::string& text) {
        std::string error;
        EXPECT_EQ(load(text, &error), nullptr);
        return error;
    }
};

TEST_F(SceneFileTest, FieldsReferencesAndBindings) {
    // A points at /B and /B/C, which come later in the text, so paths can only be resolved once
    // the nodes exist. "./Kid" starts from the component's own node, and "peer" names a node but
    // yields the Counter on it.
    Scene* s = load(R"({"nodes": [
      {"name": "A", "position": [1, 2, 3], "tag": "Player",
       "components": [{"type": "Counter", "count": 2, "speed": 1.5, "label": "hi",
                       "target": "/B/C", "peer": "/B", "list": ["/B", "./Kid"]}],
       "children": [{"name": "Kid"}]},
      {"name": "B", "components": [{"type": "Counter"}],
       "children": [{"name": "C", "active": false,
                     "components": [{"type": "UiButton",
                       "onClick": [{"target": "/A", "component": "Counter", "op": "Add", "arg": 5},
                                   {"target": "/A", "component": "Counter", "op": "Bump"}]}]}]}
    ]})");
    // Must be an assertion that stops the test, since the lines below dereference the scene.
    ASSERT_NE(s, nullptr);
    auto* a = s->find("/A")->getComponent<Counter>();
    EXPECT_EQ(a->count, 2);
    EXPECT_FLOAT_EQ(a->speed, 1.5f);
    EXPECT_EQ(a->label, "hi");
    EXPECT_EQ(a->target.get(), s->find("/B/C"));
    EXPECT_EQ(a->peer.get(), s->find("/B")->getComponent<Counter>());
    ASSERT_EQ(a->list.size(), 2u);
    EXPECT_EQ(a->list[1].get(), s->find("/A/Kid"));
    EXPECT_EQ(s->find("/A")->tag, "Player");
    EXPECT_FLOAT_EQ(s->find("/A")->position().y, 2);
    auto* button = s->find("/B/C")->getComponent<UiButton>();
    EXPECT_FALSE(button->click()) << "inactive buttons do not press";
    s->find("/B/C")->setActive(true);
    EXPECT_TRUE(button->click());
    // The file sets 2, then one press runs both bindings in the list: 2 + 5 + 1 = 8. The refused
    // press while inactive must have added nothing.
    EXPECT_EQ(a->count, 8);
}

TEST_F(SceneFileTest, ErrorsNameFileAndPointer) {
    struct Case {
        const char* text;
        // A fragment to be found within the message, so the folder in front of the file name does
        // not matter.
        const char* expected;
    } cases[] = {
        {R"({"nodes": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "s.json: /nodes/0/components/0/type: unknown component type 'Nope'"},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Counter", "count": "x"}]}]})",
         "s.json: /nodes/0/components/0/count: expected an int"},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Counter", "missing": 1}]}]})",
         "s.json: /nodes/0/components/0/missing: class Counter has no field 'missing'"},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Counter", "target": "/Nowhere"}]}]})",
         "s.json: /nodes/0/components/0/target: no node at path '/Nowhere'"},
        {R"({"nodes": [{"name": "A", "components": [{"type": "UiButton", "onClick": [{"target": "/A", "component": "Counter", "op": "Add"}]}]}]})",
         "s.json: /nodes/0/components/0/onClick/0/component: node '/A' has no Counter"},
        {R"({"nodes": [{"name": "A", "bogus": 1}]})", "s.json: /nodes/0/bogus: unknown node member 'bogus'"},
        {R"({"nodes": [{"name": "A", "position": [1, 2]}]})", "s.json: /nodes/0/position: expected [x, y, z]"},
        {R"({"nodes": [ {"name": )", "s.json: /: not valid JSON"},
        // Numbers past a double's range are a broken file, as bad syntax is.
        {R"({"nodes": [{"name": "A", "position": [1e400, 0, 0]}]})", "s.json: /: not valid JSON"},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Counter", "count": -1e400}]}]})",
         "s.json: /: not valid JSON"},
        {R"({"nodes": [{"include": "missing.json"}]})", "s.json: included file 'missing.json' cannot be read"},
        {R"({"nodes": [{"include": "../escape.json"}]})", "must be a path inside the scenes folder"},
    };
    // All cases run on one engine, so whatever a failed load left behind would pile up and show in
    // the check after the loop.
    for (auto& c : cases) {
        std::string error = loadError(c.text);
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nfor: " << c.text;
    }
    EXPECT_TRUE(engine.scenes().loadedScenes().empty()) << "a failed load leaves nothing behind";
}

TEST_F(SceneFileTest, BindingWithBadArgumentIsAnError) {
    std::string error = loadError(R"({"nodes": [{"name": "A", "components": [{"type": "Counter"},
        {"type": "UiButton", "onClick": [{"target": "/A", "component": "Counter", "op": "Add", "arg": "x"}]}]}]})");
    // The pointer has index 1 because the Counter is component 0. It ends at onClick, and the
    // operation's name then says which binding refused its argument.
    EXPECT_NE(error.find("/nodes/0/components/1/onClick: Add: expected an int"), std::string::npos) << error;
}

TEST_F(SceneFileTest, IncludesAndTemplates) {
    // Holds a single node, to be put in the place of an include entry inside a list of children.
    dir.write("parts/kid.json", R"({"name": "Included", "components": [{"type": "Counter", "count": 7}]})");
    // Holds a whole scene, so both its nodes and its templates are merged into the scene that
    // includes it.
    dir.write("parts/more.json", R"({"nodes": [{"name": "Extra"}], "templates": {"Box": {"name": "Box", "components": [{"type": "Counter", "count": 3, "target": "./Lid"}], "children": [{"name": "Lid"}]}}})");
    // Uses both kinds of include, and places the template with a name and position of its own
    // while the remaining members come from the template.
    Scene* s = load(R"({"include": ["parts/more.json"], "nodes": [{"name": "Root", "children": [{"include": "parts/kid.json"}]},
        {"template": "Box", "name": "Placed", "position": [5, 0, 0]}]})");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->find("/Root/Included")->getComponent<Counter>()->count, 7);
    EXPECT_NE(s->find("/Extra"), nullptr);
    EXPECT_EQ(s->find("/Placed")->getComponent<Counter>()->count, 3);
    EXPECT_FLOAT_EQ(s->find("/Placed")->position().x, 5);
    SceneNode* made = s->instantiate("Box", s->find("/Root"));
    ASSERT_NE(made, nullptr);
    auto* c = made->getComponent<Counter>();
    // No frame has run since instantiate, so the copy was awakened within the call.
    EXPECT_TRUE(c->isAwake());
    // The relative path is resolved inside the new copy. Binding it to the Lid of the node placed
    // from the file would leave two copies sharing one target.
    EXPECT_EQ(c->target.get(), made->find("Lid"));
    EXPECT_EQ(s->instantiate("Nope"), nullptr);
}

TEST_F(SceneFileTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    dir.write("a.json", R"({"nodes": [{"name": "First"}]})");
    dir.write("b.json", R"({"nodes": [{"name": "Second", "components": [{"type": "Counter"}]}]})");
    engine.scenes().setScenesFolder(dir.path);
    engine.scenes().setBuildTable({{0, "A", "a.json"}, {1, "B", "b.json"}});
    // A load asked for here takes effect at the end of a frame, hence the frame that follows
    // before the active scene is checked.
    engine.scenes().loadScene(0);
    engine.frame(0.01f);
    ASSERT_EQ(engine.scenes().activeScene()->name(), "A");

    auto op = engine.scenes().loadSceneAsync("B");
    ASSERT_TRUE(op);
    // Has to be set before the next frame, or the scene could be activated as soon as it is read.
    op->allowSceneActivation = false;
    // The file is read in the background, so the loop gives it real time with a short sleep per
    // frame. The bound of 200 turns a stuck load into a failed check instead of a hang.
    for (int i = 0; i < 200 && op->progress() < 0.9f; ++i) {
        engine.frame(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Further frames with the reading finished show that the load stays held and does not slip
    // through later.
    for (int i = 0; i < 5; ++i) engine.frame(0.01f);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(engine.scenes().activeScene()->name(), "A");

    int loadedEvents = 0;
    // The comparison adds 1 for scene B and 0 for another, so the final count also catches an
    // event raised twice.
    engine.scenes().sceneLoaded.push_back([&](Scene& s, LoadMode) { loadedEvents += s.name() == "B"; });
    op->allowSceneActivation = true;
    engine.frame(0.01f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(engine.scenes().activeScene()->name(), "B");
    EXPECT_EQ(engine.scenes().activeScene()->buildIndex(), 1);
    EXPECT_EQ(engine.scenes().loadedScenes().size(), 1u) << "single mode replaces the old scene";
    EXPECT_EQ(loadedEvents, 1);
}

TEST_F(SceneFileTest, LoadsInStepAreReadByTheEndOfTheFrameThatAskedForThem) {
    // No waiting and no sleeps: the frame a scene arrives on is fixed whatever the reader's speed.
    dir.write("a.json", R"({"nodes": [{"name": "First"}]})");
    dir.write("b.json", R"({"nodes": [{"name": "Second"}]})");
    dir.write("bad.json", R"({"nodes": [{"name": )");
    engine.scenes().setScenesFolder(dir.path);
    engine.scenes().setBuildTable({{0, "A", "a.json"}, {1, "B", "b.json"}, {2, "Bad", "bad.json"}});
    // With this on, the end of the frame waits for the reader, so the results below do not depend
    // on timing.
    engine.scenes().setLoadsInStep(true);
    // One way a load can end: what is asked for, and what must be seen after the frame that asked.
    struct Row {
        const char* name;
        int target;
        bool held;
        bool done;          // after the frame that asked
        float progress;
        const char* active;
    };
    // A held good file stops at 0.9 with A still active, and an allowed one completes in the same
    // frame. A broken file is done even while held, with progress 0 and A left in place.
    for (Row row : {Row{"held", 1, true, false, 0.9f, "A"}, Row{"allowed", 1, false, true, 1.0f, "B"},
                    Row{"bad file", 2, true, true, 0.0f, "A"}}) {
        SCOPED_TRACE(row.name);
        // Brings scene A back, so a row does not inherit the scene the previous one ended with.
        engine.scenes().loadScene(0);
        engine.frame(0.01f);
        auto op = engine.scenes().loadSceneAsync(row.target);
        ASSERT_TRUE(op);
        op->allowSceneActivation = !row.held;
        // However far the reader got meanwhile, the frame sees nothing of it before its end.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(op->progress(), 0.0f);
        engine.frame(0.01f);
        EXPECT_EQ(op->isDone(), row.done);
        EXPECT_FLOAT_EQ(op->progress(), row.progress);
        EXPECT_EQ(engine.scenes().activeScene()->name(), row.active);
        // Only the held row with a good file goes on: it is released and must finish one frame
        // later.
        if (!row.held || row.done) continue;
        op->allowSceneActivation = true;
        engine.frame(0.01f);
        EXPECT_TRUE(op->isDone());
        EXPECT_EQ(engine.scenes().activeScene()->name(), "B");
    }
}

class Keeper : public Behaviour {
public:
    // Runs while the load is still waking the scene's roots, and moves this root into the
    // persistent scene in the middle of that.
    void awake() override { rv::engine().scenes().dontDestroyOnLoad(node()); }
};
RV_REFLECT(Keeper) {}

TEST_F(SceneFileTest, RootThatKeepsItselfAcrossLoadsDoesNotHideTheNextRoot) {
    Scene* s = load(R"({"nodes": [{"name": "Kept", "components": [{"type": "Keeper"}]},
                                  {"name": "Next", "components": [{"type": "Counter"}]}]})");
    ASSERT_NE(s, nullptr);
    // Kept leaves the front of the root list during its awake, so Next moves from index 1 to 0. A
    // plain walk by index would go on to 1 and leave Next asleep.
    EXPECT_TRUE(s->find("/Next")->getComponent<Counter>()->isAwake());
    EXPECT_EQ(engine.scenes().persistentScene().find("/Kept") != nullptr, true);
}

TEST_F(SceneFileTest, HeldBackgroundLoadReportsABadFileAtOnce) {
    dir.write("bad.json", R"({"nodes": [{"name": )");
    engine.scenes().setScenesFolder(dir.path);
    engine.scenes().setBuildTable({{0, "Bad", "bad.json"}});
    auto op = engine.scenes().loadSceneAsync(0);
    // Holding back activation must not hold back a failure, since there is no scene to activate
    // and a caller waiting for 0.9 would wait forever.
    op->allowSceneActivation = false;
    // Loads in step are off here, so the failure arrives after an unknown number of frames, with
    // 500 as the limit.
    for (int i = 0; i < 500 && !op->isDone(); ++i) {
        engine.frame(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_NE(op->error().find("bad.json: /: not valid JSON"), std::string::npos) << op->error();
}

TEST_F(SceneFileTest, AdditiveLoadUnloadAndKeptObjects) {
    dir.write("a.json", R"({"nodes": [{"name": "Keeper"}, {"name": "Plain"}]})");
    dir.write("b.json", R"({"nodes": [{"name": "Overlay"}]})");
    engine.scenes().setScenesFolder(dir.path);
    engine.scenes().setBuildTable({{0, "A", "a.json"}, {1, "B", "b.json"}});
    engine.scenes().loadScene(0);
    engine.frame(0.01f);
    Ref<SceneNode> keeper(engine.findNode("/Keeper"));
    // Moves the node out of scene A, so it no longer shares that scene's fate when A is unloaded
    // below.
    engine.scenes().dontDestroyOnLoad(*keeper);
    engine.scenes().loadScene(1, LoadMode::Additive);
    engine.frame(0.01f);
    // Counts A and B; the persistent scene that now holds the kept node is not among the loaded
    // ones.
    EXPECT_EQ(engine.scenes().loadedScenes().size(), 2u);
    EXPECT_EQ(engine.scenes().activeScene()->name(), "A");
    engine.scenes().unloadScene("A");
    engine.frame(0.01f);
    EXPECT_EQ(engine.scenes().loadedScenes().size(), 1u);
    EXPECT_TRUE(keeper) << "kept across the unload";
    EXPECT_EQ(engine.findNode("/Plain"), nullptr);
    // Index 7 is not in the build table, so the request is refused at once by its return value.
    EXPECT_FALSE(engine.scenes().loadScene(7));
}

} // namespace
