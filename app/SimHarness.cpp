/*
 * Drives a running game with JSON commands, one per line, and gives one JSON line back for each
 * command. run reads the lines and passes them to handleLine, which parses a line, has
 * Impl::execute carry it out and, in check mode, compares the answer with the command's "expect"
 * and counts mismatches. Helpers and commands report trouble by throwing HarnessError, which
 * handleLine turns into an "ok": false answer, so a failed command does not stop the ones after
 * it. Commands that advance the game go through Impl::frames, which loads the start scene before
 * the first frame and stops for good once the caller's frame runner ends the loop.
 */
#include "app/SimHarness.h"

#include "engine/core/AssetProblems.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiText.h"
#include "game/level/Timer.h"
#include "game/platform/AnalyticsSdk.h"
#include "game/platform/PrefKeys.h"
#include "harness/HarnessCommands.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>

namespace rv::app {

using json = nlohmann::json;
using game::HarnessError;

namespace {

// The most frames one command runs (about four days of play at 60 per second).
constexpr std::int64_t kMaxFrames = 20'000'000;
// A longer command line is refused unread (nothing the harness takes comes near it): holding
// it whole could take all the memory there is.
constexpr std::size_t kMaxLineBytes = 64u << 20;
// Deeper JSON than this is refused before it is parsed: nothing the harness takes nests deeply.
constexpr int kMaxDepth = 64;

/// The deepest nesting of arrays and objects in a line, counted outside strings.
int nestingDepth(const std::string& line) {
    // A flat scan that needs no recursion itself; plainValue, matches and the JSON writer recurse
    // once per level, so the limit checked with this figure also bounds their stack use. For
    // example {"a":[1,{"b":2}]} gives 3, while {"a":"[["} gives 1.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : line) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Incremented before the comparison so that the opening bracket counts itself: a lone
            // [ is depth 1.
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Balance is not checked here: a line with stray closing brackets is left for
            // json::parse to reject.
            --depth;
        }
    }
    return deepest;
}

// Line: the text is in `line`. TooLong: the line was consumed but its text dropped. End: not one
// character was left to read.
enum class LineRead { Line, TooLong, End };

/// The next line of `in` without its newline; a line over kMaxLineBytes is read to its end and
/// dropped.
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    // Reading from the buffer directly leaves the stream's state flags alone, so the end of input
    // has to be recorded by hand with eofbit below. A stream without a buffer counts as ended.
    std::streambuf* buf = in.rdbuf();
    bool any = false, tooLong = false;
    for (;;) {
        const int c = buf == nullptr ? std::char_traits<char>::eof() : buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            // A last line without a newline still counts as a line: "a\nb" gives a, then b, and
            // End on the third call.
            return !any ? LineRead::End : tooLong ? LineRead::TooLong : LineRead::Line;
        }
        any = true;
        if (c == '\n') return tooLong ? LineRead::TooLong : LineRead::Line;
        // Keeps consuming up to the newline, so that the next call starts at a new command and not
        // in the middle of the refused one.
        if (tooLong) continue;
        // A line of exactly kMaxLineBytes is still accepted; the byte after that turns it into
        // TooLong.
        if (line.size() < kMaxLineBytes) {
            line.push_back(static_cast<char>(c));
        } else {
            tooLong = true;
            // Swapping with an empty string gives the memory back at once, where clear() may keep
            // the whole capacity.
            std::string().swap(line);
        }
    }
}

/// An answer as one line; bytes that are not UTF-8 (a key, a stored text, a label) become U+FFFD.
std::string dumpLine(const json& answer) { return answer.dump(-1, ' ', false, json::error_handler_t::replace); }

json vec(const Vec3& v) { return json::array({v.x, v.y, v.z}); }

// A component answers with its node's path, so two components on one node give the same text. Null
// or an object of another kind gives an empty string.
std::string pathOf(Object* o) {
    if (auto* n = dynamic_cast<SceneNode*>(o)) return n->path();
    if (auto* c = dynamic_cast<Component*>(o)) return c->node().path();
    return "";
}

// Turns an engine value into JSON by its held type, recursing into lists and maps. References come
// out as node paths, the same form refFromPath takes in; types not named here convert to JSON
// directly.
json toJson(const Value& v) {
    return std::visit(
        [](auto&& x) -> json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return nullptr;
            else if constexpr (std::is_same_v<T, Vec3>) return vec(x);
            else if constexpr (std::is_same_v<T, Color>) return json::array({x.r, x.g, x.b, x.a});
            else if constexpr (std::is_same_v<T, RefValue>) {
                // The object is looked up by id at this moment, so a reference whose object can no
                // longer be found is written as null.
                Object* o = Object::find(x.id);
                return o ? json(pathOf(o)) : json(nullptr);
            } else if constexpr (std::is_same_v<T, ValueList>) {
                json a = json::array();
                for (auto& e : x) a.push_back(toJson(e));
                return a;
            } else if constexpr (std::is_same_v<T, ValueMap>) {
                json o = json::object();
                // Assigning by key means that if the map holds a key twice, the later entry is the
                // one kept.
                for (auto& [k, e] : x) o[k] = toJson(e);
                return o;
            } else if constexpr (std::is_same_v<T, double>) {
                // JSON has no way to write NaN or infinity. Making them null here also lets a
                // check expect null for such a value.
                return std::isfinite(x) ? json(x) : json(nullptr);
            } else return x;
        },
        v.data);
}

// Converts by the JSON type alone, without knowing the destination: 1 becomes an integer, 1.0 a
// double, and a node path stays an ordinary string. Code that needs a reference must go through
// refFromPath.
Value plainValue(const json& j) {
    switch (j.type()) {
    case json::value_t::boolean: return j.get<bool>();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return Value(j.get<std::int64_t>());
    case json::value_t::number_float: return j.get<double>();
    case json::value_t::string: return j.get<std::string>();
    case json::value_t::array: {
        ValueList l;
        for (auto& e : j) l.push_back(plainValue(e));
        return l;
    }
    case json::value_t::object: {
        ValueMap m;
        for (auto& [k, e] : j.items()) m.emplace_back(k, plainValue(e));
        return m;
    }
    // JSON null ends up here and becomes the empty value.
    default: return Value();
    }
}

// Throws instead of returning null, so callers may use the result without a test; the message
// becomes the answer's "error".
SceneNode* requireNode(const std::string& path) {
    SceneNode* n = engine().findNode(path);
    if (!n) throw HarnessError("no node at path '" + path + "'");
    return n;
}

// Null gives the empty value, which is how a script clears a reference. A path gives the id of the
// node itself, not of one of its components.
Value refFromPath(const json& j) {
    if (j.is_null()) return Value();
    if (!j.is_string()) throw HarnessError("a reference is set with a node path or null");
    return RefValue{requireNode(j.get<std::string>())->objectId()};
}

// Converts a JSON value for a field of the given kind (references by node path).
Value fieldValue(const FieldInfo& f, const json& j) {
    // References need the field's kind: through plainValue a path would arrive as text. With a Ref
    // field "A/B" becomes the id of node A/B; with a string field it stays "A/B".
    if (f.kind == FieldKind::Ref) return refFromPath(j);
    if (f.kind == FieldKind::RefList) {
        if (!j.is_array()) throw HarnessError("field '" + f.name + "' takes a list of node paths");
        ValueList l;
        for (auto& e : j) l.push_back(refFromPath(e));
        return l;
    }
    if (f.kind == FieldKind::Event) throw HarnessError("field '" + f.name + "' is an event: bind it in the scene file");
    return plainValue(j);
}

// The result refers into `cmd`, so it is valid only while that JSON object lives unchanged. A
// missing member and one of the wrong type give the same error.
const std::string& requireString(const json& cmd, const char* key) {
    auto it = cmd.find(key);
    if (it == cmd.end() || !it->is_string()) throw HarnessError(std::string("missing string member \"") + key + "\"");
    return it->get_ref<const std::string&>();
}

// Finds the component for "call", "get" and "set". A bare class name works only where it leads to
// one object; the object form picks the component on a given node. It never returns null.
Component* resolveTarget(const json& cmd) {
    auto it = cmd.find("target");
    if (it == cmd.end()) throw HarnessError("missing member \"target\" (a class name or {\"path\",\"component\"})");
    if (it->is_string()) {
        const std::string& name = it->get_ref<const std::string&>();
        const ClassInfo* cls = Registry::find(name);
        if (!cls) throw HarnessError("no class named '" + name + "'");
        // A class may have no instance function, or one that returns null at the moment; both
        // cases fall through to the search over live objects.
        if (cls->instance)
            if (Component* c = cls->instance()) return c;
        auto all = engine().findObjectsOfClass(*cls, true);
        if (all.empty()) throw HarnessError("no live object of class " + name);
        // With several candidates the command is refused, since taking the first would make a
        // script depend on search order.
        if (all.size() > 1)
            throw HarnessError(std::to_string(all.size()) + " live objects of class " + name + "; name one by path");
        return all.front();
    }
    if (it->is_object()) {
        SceneNode* n = requireNode(requireString(*it, "path"));
        const std::string& comp = requireString(*it, "component");
        // Checked before the node is asked, so a misspelt class name gets a different message from
        // a node that merely lacks the component.
        if (!Registry::find(comp)) throw HarnessError("no class named '" + comp + "'");
        Component* c = n->getComponent(comp);
        if (!c) throw HarnessError("node '" + n->path() + "' has no " + comp);
        return c;
    }
    throw HarnessError("\"target\" is a class name or {\"path\",\"component\"}");
}

// Whether `actual` contains everything in `expected` (objects by member, the rest equal;
// numbers within a small tolerance).
bool matches(const json& expected, const json& actual) {
    // Extra members in the answer are ignored: {"ok":true} matches {"ok":true,"value":3}. This
    // holds at each level, so an expectation can name just the members it cares about.
    if (expected.is_object()) {
        if (!actual.is_object()) return false;
        for (auto& [k, v] : expected.items()) {
            auto it = actual.find(k);
            if (it == actual.end() || !matches(v, *it)) return false;
        }
        return true;
    }
    if (expected.is_array()) {
        // Lists get no such leeway: the length must agree, and elements are compared in order.
        if (!actual.is_array() || actual.size() != expected.size()) return false;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (!matches(expected[i], actual[i])) return false;
        return true;
    }
    // The tolerance is 0.0001 for expected values up to 1 in size and grows in proportion above
    // that: expecting 2000 allows a difference of 0.2. Whole numbers go through the same test, so
    // expecting 20000 also accepts 20001.
    if (expected.is_number() && actual.is_number())
        return std::fabs(expected.get<double>() - actual.get<double>()) <= 1e-4 * std::max(1.0, std::fabs(expected.get<double>()));
    return expected == actual;
}

} // namespace

// What has to survive from one command to the next, together with the code that carries commands
// out. It holds a reference to its SimHarness, so that object must stay at the same address.
struct SimHarness::Impl {
    SimHarness& self;
    // How far the "log" command has read; each "log" returns the lines added since the one before.
    std::size_t logCursor = 0;
    // True until a first frame runs or an explicit load is accepted. Running 0 frames leaves it
    // set.
    bool startPending = true;
    // Set when the frame runner returns false and not cleared again; from then on frames() runs
    // nothing and run() stops reading.
    bool loopEnded = false;
    // Counted in check mode only; run() returns it.
    int failures = 0;

    Engine& eng() { return self.host_->engine(); }

    void frames(int n, const std::vector<float>& lengths = {}) {
        if (startPending && n > 0) {
            // The launch: the first frame that runs loads the start scene, so a script can set
            // preferences and test doubles before it.
            startPending = false;
            eng().scenes().loadScene(self.options_.startScene);
        }
        for (int i = 0; i < n && !loopEnded; ++i) {
            // Lengths are taken in rotation: with {0.016, 0.05} and n = 5 the frames last 0.016,
            // 0.05, 0.016, 0.05, 0.016.
            const float dt = lengths.empty() ? self.options_.dt : lengths[static_cast<std::size_t>(i) % lengths.size()];
            // With a frame runner the caller performs the whole frame and says whether to go on;
            // without one the engine is stepped directly and the loop has no end of its own.
            if (self.runFrame_) loopEnded = !self.runFrame_(dt);
            else eng().frame(dt);
        }
    }

    // "dt": the frames' lengths in seconds instead of the harness's frame time, one number or a
    // list taken in turn (frames of a real window: uneven, some long).
    static std::vector<float> frameLengths(const json& cmd) {
        // An empty result means that "dt" was not given, and frames() then uses the harness's own
        // frame time.
        auto it = cmd.find("dt");
        if (it == cmd.end()) return {};
        // A single number is wrapped in a list so that one loop checks both forms.
        const json list = it->is_array() ? *it : json::array({*it});
        std::vector<float> out;
        for (const json& v : list) {
            if (!v.is_number() || !(v.get<double>() > 0 && v.get<double>() <= 1))
                throw HarnessError("\"dt\" is a frame length in seconds (above 0, at most 1) or a list of them");
            out.push_back(v.get<float>());
        }
        // An empty list must be refused here, because frames() would read it as "no lengths given"
        // and quietly use the default.
        if (out.empty() || out.size() > 100000) throw HarnessError("\"dt\" lists 1 to 100000 frame lengths");
        return out;
    }

    json clock() { return {{"frame", eng().time.frameCount}, {"time", eng().time.unscaledTime}}; }

    json loadScene(const json& scene) {
        // Scan this load's lines with a cursor of its own: a following "log" still returns them.
        std::size_t scan = logCursor;
        // The returned lines are dropped on purpose: the call only moves `scan` past what is
        // already logged, so an earlier load's failure is not blamed on this one.
        Log::since(scan);
        // The range is checked before get<int>(), which would narrow silently: 4294967296 would
        // become 0 and load scene 0. Unsigned values are tested as unsigned, since the largest
        // would turn negative if read as signed.
        if (scene.is_number_integer() && (scene.is_number_unsigned() ? scene.get<std::uint64_t>() > INT_MAX
                                                                     : scene.get<std::int64_t>() < INT_MIN || scene.get<std::int64_t>() > INT_MAX))
            throw HarnessError("no scene " + dumpLine(scene) + " in the build table");
        bool ok = scene.is_number_integer() ? eng().scenes().loadScene(scene.get<int>())
                  : scene.is_string()       ? eng().scenes().loadScene(scene.get<std::string>())
                                            : throw HarnessError("\"scene\" is a build index or a scene name");
        if (!ok) throw HarnessError("no scene " + dumpLine(scene) + " in the build table");
        // Cleared before the frames below; otherwise frames() would ask for the start scene on top
        // of the one just requested.
        startPending = false;
        frames(1);  // the load applies at the end of this frame
        // A true result above does not mean the scene loaded: a failure while the load is applied
        // shows only as a log line, which is searched for here and becomes the command's error.
        for (auto& line : Log::since(scan))
            if (line.find(kSceneLoadFailed) != std::string::npos) throw HarnessError(line);
        frames(1);  // the scene's first frame
        Scene* active = eng().scenes().activeScene();
        return {{"scene", active ? active->buildIndex() : -1}, {"name", active ? active->name() : ""},
                {"frame", eng().time.frameCount}};
    }

    json nodeInfo(SceneNode& n) {
        json j = {{"name", n.name},
                  {"path", n.path()},
                  {"tag", n.tag},
                  {"active", n.activeSelf()},
                  {"activeInHierarchy", n.activeInHierarchy()},
                  {"position", vec(n.position())},
                  {"euler", vec(n.eulerAngles())},
                  {"scale", vec(n.localScale())}};
        json comps = json::array();
        for (auto& c : n.components()) comps.push_back(c->className().empty() ? "?" : std::string(c->className()));
        j["components"] = comps;
        // The order of these blocks decides shared members. On a node with both a text and an
        // image, "colour" and "alpha" are the text's, because the image fills them in only when
        // absent.
        if (auto* t = n.getComponent<UiText>()) {
            j["text"] = t->text;
            j["colour"] = json::array({t->color.r, t->color.g, t->color.b, t->color.a});
            j["alpha"] = t->drawnAlpha();
        }
        if (auto* i = n.getComponent<UiImage>()) {
            if (!j.contains("colour")) j["colour"] = json::array({i->color.r, i->color.g, i->color.b, i->color.a});
            if (!j.contains("alpha")) j["alpha"] = i->drawnAlpha();
            j["fillAmount"] = i->fillAmount;
            j["sprite"] = i->activeSprite();
            j["enabled"] = i->enabled();
        }
        if (auto* b = n.getComponent<UiButton>()) j["interactable"] = b->interactable;
        // Comes last, so an input field's text and interactable replace those of a text or button
        // on the same node.
        if (auto* f = n.getComponent<UiInputField>()) {
            j["text"] = f->text;
            j["interactable"] = f->interactable;
        }
        return j;
    }

    // Picks the action by "do". What it returns becomes the answer's "value"; a failure leaves by
    // exception.
    json execute(const json& cmd) {
        if (!cmd.is_object()) throw HarnessError("a command is a JSON object with a \"do\" member");
        const std::string& what = requireString(cmd, "do");
        if (what == "frames") {
            auto n = cmd.find("n");
            // The upper limit fits in an int, so the narrowing in the call below keeps the number
            // intact.
            if (n == cmd.end() || !n->is_number_integer() || (n->is_number_unsigned() && n->get<std::uint64_t>() > kMaxFrames) ||
                n->get<std::int64_t>() < 0 || n->get<std::int64_t>() > kMaxFrames)
                throw HarnessError("\"n\" must be a whole number of frames from 0 to " + std::to_string(kMaxFrames));
            // frameLengths is evaluated before frames() starts, so a bad "dt" fails the command
            // with no frame run.
            frames(n->get<int>(), frameLengths(cmd));
            return clock();
        }
        if (what == "seconds") {
            auto s = cmd.find("s");
            // Rounds up to whole frames: at a frame time of 0.25, 0.6 seconds is 2.4 and runs 3
            // frames, 0.5 runs 2. The small subtraction keeps a quotient such as 3.0000000002 from
            // becoming 4. A missing or non-numeric "s" gives -1, which the next test refuses.
            const double count = s == cmd.end() || !s->is_number() ? -1 : std::ceil(s->get<double>() / self.options_.dt - 1e-9);
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused as well.
            if (!(count >= 0 && count <= kMaxFrames))
                throw HarnessError("\"s\" must be a number of seconds from 0 to " + std::to_string(kMaxFrames) + " frames' worth");
            frames(static_cast<int>(count));
            return clock();
        }
        if (what == "steps") {
            // Frames at the harness's frame time until the scene started last has run n physics
            // steps: two runs with different frame lengths compared at the same moment of the game.
            auto n = cmd.find("n");
            if (n == cmd.end() || !n->is_number_integer() || n->get<std::int64_t>() < 0 ||
                n->get<std::int64_t>() > kMaxFrames)
                throw HarnessError("\"n\" must be a whole number of physics steps from 0 to " +
                                   std::to_string(kMaxFrames));
            const std::int64_t wanted = n->get<std::int64_t>();
            // The launch must have happened before steps are counted, so that the count belongs to
            // the start scene.
            if (startPending) frames(1);
            for (std::int64_t i = 0; i < kMaxFrames && !loopEnded; ++i) {
                // Tested before each frame, so a count already reached runs nothing. If a frame
                // runs several steps the total can pass n, which is why the answer reports the
                // actual figure.
                if (eng().time.fixedStepCount - eng().time.sceneStartFixedStep >= wanted) break;
                // Without this the step count would stand still and the loop would go on to the
                // frame limit. It is tested on each pass, as the game may freeze partway.
                if (eng().time.timeScale <= 0)
                    throw HarnessError("the game is frozen (timeScale 0): no physics steps run");
                frames(1);
            }
            json c = clock();
            c["steps"] = eng().time.fixedStepCount - eng().time.sceneStartFixedStep;
            return c;
        }
        if (what == "load") {
            auto s = cmd.find("scene");
            if (s == cmd.end()) throw HarnessError("missing member \"scene\"");
            return loadScene(*s);
        }
        if (what == "click") {
            SceneNode* n = requireNode(requireString(cmd, "path"));
            auto* b = n->getComponent<UiButton>();
            if (!b) throw HarnessError("node '" + n->path() + "' has no button");
            if (!n->activeInHierarchy()) throw HarnessError("button '" + n->path() + "' is not active in the hierarchy");
            if (!b->interactable) throw HarnessError("button '" + n->path() + "' is not interactable");
            // The tests above give the specific reasons; a refusal by click() itself is reported
            // last.
            if (!b->click()) throw HarnessError("button '" + n->path() + "' cannot be pressed (disabled)");
            return nullptr;
        }
        if (what == "type") {
            SceneNode* n = requireNode(requireString(cmd, "path"));
            auto* f = n->getComponent<UiInputField>();
            if (!f) throw HarnessError("node '" + n->path() + "' has no input field");
            if (!n->activeInHierarchy()) throw HarnessError("input field '" + n->path() + "' is not active");
            if (!f->interactable) throw HarnessError("input field '" + n->path() + "' is not interactable");
            f->typeText(requireString(cmd, "text"));
            // Answers with the field's text after typing, so a script sees what the field really
            // holds and not what was sent.
            return f->text;
        }
        if (what == "call") {
            Component* c = resolveTarget(cmd);
            const std::string& method = requireString(cmd, "method");
            Value arg;
            // Leaving out "args" and passing an empty list mean the same: the operation gets an
            // empty value.
            if (auto a = cmd.find("args"); a != cmd.end()) {
                if (!a->is_array() || a->size() > 1) throw HarnessError("\"args\" is a list of at most one argument");
                if (a->size() == 1) arg = plainValue((*a)[0]);
            }
            Value result;
            // An empty string from callOperation means success; anything else is the reason for
            // the failure.
            if (auto err = callOperation(*c, method, arg, &result); !err.empty()) throw HarnessError(err);
            return toJson(result);
        }
        if (what == "get" || what == "set") {
            Component* c = resolveTarget(cmd);
            const std::string& name = requireString(cmd, "field");
            const ClassInfo* cls = c->classInfo();
            const FieldInfo* f = cls ? cls->field(name) : nullptr;
            if (!f) throw HarnessError("class " + std::string(c->className()) + " has no field '" + name + "'");
            if (what == "set") {
                auto v = cmd.find("value");
                if (v == cmd.end()) throw HarnessError("missing member \"value\"");
                if (auto err = f->set(*c, fieldValue(*f, *v)); !err.empty())
                    throw HarnessError("field '" + name + "': " + err);
            }
            // "set" also answers by reading the field back, so the script sees the value as the
            // component now reports it.
            return toJson(f->get(*c));
        }
        if (what == "node") return nodeInfo(*requireNode(requireString(cmd, "path")));
        if (what == "pref") {
            const std::string& key = requireString(cmd, "key");
            PrefStore& store = eng().prefs();
            // With neither "int" nor "string" the command only reads. Both may be given, and both
            // are then written before the answer is built.
            if (auto i = cmd.find("int"); i != cmd.end()) {
                if (!i->is_number_integer()) throw HarnessError("\"int\" must be an integer");
                auto v = i->get<std::int64_t>();
                if (v < INT32_MIN || v > INT32_MAX) throw HarnessError("\"int\" is out of the 32-bit range");
                store.setInt(key, static_cast<int>(v));
            }
            if (auto s = cmd.find("string"); s != cmd.end()) {
                if (!s->is_string()) throw HarnessError("\"string\" must be a string");
                store.setString(key, s->get<std::string>());
            }
            // Written out at once instead of waiting for a later save. When that fails the command
            // reports an error, though the store keeps the new value.
            if (cmd.contains("int") || cmd.contains("string"))
                if (std::string error = store.flush(); !error.empty())
                    throw HarnessError("\"" + key + "\" is kept but not saved (" + error + "); it is saved with a later write");
            auto iv = store.findInt(key);
            auto sv = store.findString(key);
            // Null marks a key with no value of that type, which tells it apart from a stored 0 or
            // empty text.
            return {{"int", iv ? json(*iv) : json(nullptr)}, {"string", sv ? json(*sv) : json(nullptr)}};
        }
        if (what == "state") return harnessState(eng());
        if (what == "log") {
            json a = json::array();
            for (auto& l : Log::since(logCursor)) a.push_back(l);
            return a;
        }
        if (what == "opened") {
            json a = json::array();
            // A host without a simulated device has no such list, so the answer is empty and not
            // an error.
            if (SimDevice* d = self.host_->simDevice())
                for (auto& u : d->takeOpened()) a.push_back(u);
            return a;
        }
        // The game's own commands are looked up after the names above, so those names cannot be
        // taken over; "events" below is reached only if no handler has that name.
        if (auto* handler = game::findHarnessCommand(what)) return (*handler)(cmd);
        if (what == "events") {
            json a = json::array();
            // Events can be read back only from the in-memory implementation; with another one in
            // place the list is empty.
            if (auto* mem = dynamic_cast<game::MemoryAnalytics*>(&game::analytics()))
                for (auto& e : mem->take()) a.push_back(e);
            return a;
        }
        throw HarnessError("unknown command '" + what + "'");
    }
};

// Needs only the engine, not a harness, so the "state" command and writeStateFile share it. With
// no active scene, "scene" is -1 and "name" is empty.
json harnessState(Engine& engine) {
    Scene* active = engine.scenes().activeScene();
    json j = {{"scene", active ? active->buildIndex() : -1},
              {"name", active ? active->name() : ""},
              {"timeScale", engine.time.timeScale},
              {"frame", engine.time.frameCount},
              {"time", engine.time.unscaledTime},
              {"targetFrameRate", engine.time.targetFrameRate},
              {"vSyncCount", engine.time.vSyncCount}};
    json problems = json::array();
    for (const AssetProblem& p : AssetProblems::all()) problems.push_back({{"file", p.file}, {"reason", p.reason}});
    j["assetProblems"] = std::move(problems);    // files that could not be used
    j["prefsNotice"] = engine.prefs().notice();  // what the player is told about saving
    game::contributeHarnessState(j);             // master volume, fog, ... from their subsystems
    return j;
}

bool writeStateFile(Engine& engine, const std::filesystem::path& file, std::string* error) {
    json j = harnessState(engine);
    // Physics steps since the scene started: two runs that stepped alike can be compared body by body.
    j["fixedSteps"] = engine.time.fixedStepCount - engine.time.sceneStartFixedStep;
    // The analytics events no "events" command has read, oldest first.
    json events = json::array();
    if (auto* mem = dynamic_cast<game::MemoryAnalytics*>(&game::analytics()))
        for (auto& e : mem->take()) events.push_back(e);
    j["events"] = std::move(events);
    // The "world" handler is optional. Its members are merged into the top level, where one with
    // the same name replaces what was there.
    if (const game::HarnessHandler* world = game::findHarnessCommand("world")) {
        const json bodies = (*world)(json{{"do", "world"}});
        for (auto& [key, value] : bodies.items()) j[key] = value;
    }
    std::ofstream out(file);
    out << dumpLine(j) << '\n';
    // Closed before the test, because buffered text may reach the disk only now and a failure then
    // shows in the stream's state.
    out.close();
    if (!out) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// Creates and owns its host. host_ takes its pointer from ownHost_, so ownHost_ has to be declared
// first in the class: members are initialised in declaration order.
SimHarness::SimHarness(const SimOptions& options)
    : options_(options), ownHost_(std::make_unique<GameHost>(options.host)), host_(ownHost_.get()),
      impl_(std::make_unique<Impl>(Impl{*this})) {}

// Borrows the caller's host, which must outlive the harness, and leaves each frame to runFrame.
SimHarness::SimHarness(const SimOptions& options, GameHost& host, FrameRunner runFrame)
    : options_(options), host_(&host), runFrame_(std::move(runFrame)), impl_(std::make_unique<Impl>(Impl{*this})) {}

bool SimHarness::loopRunning() const { return !impl_->loopEnded; }

// Defined here because the unique_ptr can delete Impl only where that type is complete.
SimHarness::~SimHarness() = default;

std::string SimHarness::handleLine(const std::string& line) {
    json answer;
    json cmd;
    // While the data folder is in use no command is carried out: each line gets the reason as its
    // answer and, in check mode, counts as a failure whatever it expected.
    if (std::string inUse = host_->folderInUse(); !inUse.empty()) {
        if (options_.check) ++impl_->failures;
        return dumpLine({{"ok", false}, {"error", inUse}});
    }
    if (nestingDepth(line) > kMaxDepth) {
        if (options_.check) ++impl_->failures;
        return dumpLine({{"ok", false}, {"error", "malformed JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels"}});
    }
    try {
        cmd = json::parse(line);
    } catch (const json::exception& e) {
        answer = {{"ok", false}, {"error", std::string("malformed JSON: ") + e.what()}};
        if (options_.check) ++impl_->failures;
        return dumpLine(answer);
    }
    // The general handler comes last because it would also catch the JSON exceptions, which have
    // their own wording.
    try {
        answer = {{"ok", true}, {"value", impl_->execute(cmd)}};
    } catch (const HarnessError& e) {
        answer = {{"ok", false}, {"error", e.what()}};
    } catch (const json::exception& e) {
        answer = {{"ok", false}, {"error", std::string("bad command: ") + e.what()}};
    } catch (const std::exception& e) {
        answer = {{"ok", false}, {"error", std::string("command failed: ") + e.what()}};
    }
    if (options_.check) {
        // Without "expect" a checked command simply has to succeed.
        json expected = cmd.is_object() && cmd.contains("expect") ? cmd["expect"] : json({{"ok", true}});
        // Brings short forms to the answer's shape. 3 becomes {"ok":true,"value":3}; {"scene":2},
        // having none of the three members, becomes {"ok":true,"value":{"scene":2}}; {"error":"no
        // node"} gains "ok":false.
        if (!expected.is_object() || !(expected.contains("ok") || expected.contains("value") || expected.contains("error")))
            expected = {{"ok", true}, {"value", expected}};
        else if (!expected.contains("ok"))
            expected["ok"] = !expected.contains("error");
        if (expected.contains("error") && expected["error"].is_string() && answer.contains("error")) {
            // An expected error matches when the message contains the given text.
            bool has = answer["error"].get<std::string>().find(expected["error"].get<std::string>()) != std::string::npos;
            // "error" is taken out of the copy because matches would demand the full message; the
            // remaining members are compared as usual.
            json e2 = expected;
            e2.erase("error");
            if (!has || !matches(e2, answer)) {
                ++impl_->failures;
                std::cerr << "expectation failed\n  command:  " << line << "\n  answer:   " << dumpLine(answer) << "\n";
            }
        } else if (!matches(expected, answer)) {
            ++impl_->failures;
            std::cerr << "expectation failed\n  command:  " << line << "\n  expected: " << dumpLine(expected)
                      << "\n  answer:   " << dumpLine(answer) << "\n";
        }
    }
    // The answer is the same whether or not the expectation held; mismatches go to standard error
    // and the count.
    return dumpLine(answer);
}

std::string SimHarness::levelSummary() {
    PrefStore& store = host_->engine().prefs();
    const int level = store.getInt(game::keys::LevelID, 0);
    const int limit = store.getInt(game::keys::Timer, 0);
    // Reads through the "get" command, so a missing object becomes null and drops its part of the
    // sentence instead of failing the summary.
    auto field = [this](const char* cls, const char* name) -> json {
        try {
            return impl_->execute({{"do", "get"}, {"target", cls}, {"field", name}});
        } catch (const std::exception&) {
            return nullptr;  // not in a level
        }
    };
    const json left = field("Timer", "timer");
    const json ended = field("GameManager", "finish");
    const json checkpoint = field("GameManager", "checkPoint1");
    json cargo = nullptr;
    try {
        cargo = impl_->execute({{"do", "state"}}).value("cargo", json(nullptr));
    } catch (const std::exception&) {}
    // Both flags and the stored level number must agree, so a finish recorded for another level
    // does not count. A null flag compares unequal to true.
    const bool finished = ended == true && checkpoint == true && store.getInt(game::keys::FinishedLevelID, 0) == level;
    std::string line = "Level " + std::to_string(level);
    line += finished ? " finished" : ended == true ? " ended without a finish" : " not finished";
    // The timer field holds the time left, so the time taken is the limit minus it: a limit of 120
    // with 45.5 left gives 74.5 seconds.
    if (left.is_number())
        line += " in " + game::Timer::format(static_cast<float>(limit) - left.get<float>()) + " (time limit " +
                game::Timer::format(static_cast<float>(limit)) + ")";
    if (cargo.is_object())
        line += ", cargo " + std::to_string(cargo.value("onBoard", 0)) + "/" +
                std::to_string(cargo.value("pieces", 0)) + " on the truck";
    line += ", money $" + std::to_string(store.getInt(game::keys::Money, 0)) + ".";
    return line;
}

// Answers lines until the input ends, the device asks to quit or the frame loop ends. The result
// is the number of failed checks, so it stays 0 outside check mode.
int SimHarness::run(std::istream& in, std::ostream& out) {
    std::string line;
    for (;;) {
        const LineRead read = readLine(in, line);
        if (read == LineRead::End) break;
        if (read == LineRead::TooLong) {
            if (options_.check) {
                ++impl_->failures;
                std::cerr << "a command line over " << (kMaxLineBytes >> 20) << " MB was refused\n";
            }
            out << dumpLine({{"ok", false},
                             {"error",
                              "line too long: over " + std::to_string(kMaxLineBytes >> 20) + " MB; refused unread"}})
                << '\n';
            out.flush();
            continue;
        }
        // Outside check mode such a line goes on to handleLine and comes back as malformed JSON,
        // which keeps one answer for each line sent.
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') {
            // Blank lines and comments get no answer in check mode scripts; answer them otherwise.
            if (options_.check) continue;
        }
        out << handleLine(line) << '\n';
        // Flushed after each answer so that a program on the other end of a pipe can wait for it
        // before sending its next command.
        out.flush();
        // Tested after the answer is written, so the command that ended the game still gets its
        // reply; later lines stay unread.
        if (host_->engine().device().quitRequested() || impl_->loopEnded) break;
    }
    return impl_->failures;
}

} // namespace rv::app
