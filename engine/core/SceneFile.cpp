/*
 * Loads scene files into live scenes in two stages. Parsing reads the main JSON file and the files
 * it includes into one Parsed set, without touching a scene. Building then walks that set with a
 * Builder, which creates nodes and components first and sets component fields last, once the nodes
 * they refer to exist. A built scene keeps its templates together with the parsed JSON, so
 * instantiate can run the same Builder later. Loader errors are thrown as LoadError inside and
 * leave the public functions as a false or null result with a message. Activation is a separate
 * step after building.
 */
#include "engine/core/SceneFile.h"

#include "engine/core/JsonText.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

namespace rv {

using json = nlohmann::json;

// A std::map keeps its elements in place as it grows, and the set is const once parsed, so
// pointers to JSON nodes inside it hold for as long as the set lives.
struct SceneFile::Parsed {
    std::string mainFile;                 // name used in messages
    std::map<std::string, json> files;    // every file read, by its name relative to the folder
};

// Entries point into the JSON held by parsed, so the shared pointer must stay with them; it keeps
// the documents alive for instances made long after loading.
struct SceneTemplates {
    std::shared_ptr<const SceneFile::Parsed> parsed;
    struct Entry {
        std::string file;
        std::string pointer;
        const json* node;
    };
    std::map<std::string, Entry, std::less<>> byName;
};

namespace {

// Carries a finished message out of the recursion to parseAll, build or instantiate. It does not
// derive from std::exception, so a handler for those would miss it.
struct LoadError {
    std::string message;
};

// Escapes a key as JSON Pointer asks: key "a/b" under "/nodes/0" gives "/nodes/0/a~1b", which
// cannot be mistaken for two levels.
std::string joinPointer(const std::string& base, const std::string& key) {
    std::string k;
    for (char c : key) {
        if (c == '~') k += "~0";
        else if (c == '/') k += "~1";
        else k += c;
    }
    return base + "/" + k;
}
std::string joinPointer(const std::string& base, std::size_t index) { return base + "/" + std::to_string(index); }

// An empty pointer means the document's root and is shown as "/", as in "menu.json: /: expected a
// node object".
[[noreturn]] void fail(const std::string& file, const std::string& pointer, const std::string& message) {
    throw LoadError{file + ": " + (pointer.empty() ? "/" : pointer) + ": " + message};
}

bool readFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

json parseJson(const std::string& text, const std::string& name) {
    json doc;
    std::string error;
    if (!parseJsonText(text, name, doc, &error)) throw LoadError{error};
    return doc;
}

// Collects the names of files that a document includes (top level and in children lists).
void collectIncludes(const json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        // A node entry names one file as a string, the top of a scene a list of them. Values of
        // other types are passed over, because the position for an error message is known only to
        // the builder.
        if (auto it = j.find("include"); it != j.end()) {
            if (it->is_string()) out.push_back(it->get<std::string>());
            else if (it->is_array())
                for (auto& e : *it)
                    if (e.is_string()) out.push_back(e.get<std::string>());
        }
        for (const char* key : {"nodes", "children"})
            if (auto it = j.find(key); it != j.end()) collectIncludes(*it, out);
        // Templates are searched even if the load itself uses none of them: instantiate reads no
        // files, so what they include must already be in the set.
        if (auto t = j.find("templates"); t != j.end() && t->is_object())
            for (auto& [k, v] : t->items()) collectIncludes(v, out);
    } else if (j.is_array()) {
        for (auto& e : j) collectIncludes(e, out);
    }
}

bool safeRelative(const std::string& name) {
    std::filesystem::path p(name);
    if (p.is_absolute()) return false;
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

// Reads the main text and then, file by file, what it includes. folder is null for scenes given as
// text, which turns an include into an error. A LoadError ends in a null result, so no partly read
// set gets out.
std::shared_ptr<const SceneFile::Parsed> parseAll(const std::string& mainText, const std::string& mainName,
                                                  const std::filesystem::path* folder, std::string* error,
                                                  std::atomic<float>* progress) {
    auto parsed = std::make_shared<SceneFile::Parsed>();
    parsed->mainFile = mainName;
    try {
        parsed->files[mainName] = parseJson(mainText, mainName);
        std::vector<std::pair<std::string, std::string>> queue;  // (file, included from)
        std::vector<std::string> inc;
        collectIncludes(parsed->files[mainName], inc);
        for (auto& i : inc) queue.emplace_back(i, mainName);
        std::size_t done = 1;
        while (!queue.empty()) {
            // Copied out before pop_back, which destroys the element.
            auto [name, from] = queue.back();
            queue.pop_back();
            // A file included from several places is read once, and files that include each other
            // cannot keep this loop running.
            if (parsed->files.count(name)) continue;
            if (!folder) throw LoadError{from + ": includes '" + name + "', but text scenes cannot include files"};
            if (!safeRelative(name)) throw LoadError{from + ": include '" + name + "' must be a path inside the scenes folder"};
            std::string text;
            if (!readFile(*folder / name, text)) throw LoadError{from + ": included file '" + name + "' cannot be read"};
            parsed->files[name] = parseJson(text, name);
            std::vector<std::string> more;
            collectIncludes(parsed->files[name], more);
            for (auto& m : more) queue.emplace_back(m, name);
            ++done;
            // Files read over files known so far: with the main file and one of its two includes
            // read, 0.9 * 2 / 3 = 0.6. The value can drop when a file brings in more includes.
            if (progress) progress->store(0.9f * static_cast<float>(done) / static_cast<float>(done + queue.size()));
        }
    } catch (const LoadError& e) {
        if (error) *error = e.message;
        return nullptr;
    }
    if (progress) progress->store(0.9f);
    return parsed;
}

// A field value held back until the nodes exist, because it may name one that comes later. value
// points into the parsed JSON and field into the class description, so both must outlive the
// build.
struct PendingField {
    Ref<Component> component;
    const FieldInfo* field;
    const json* value;
    std::string file;
    std::string pointer;
};

// Creates nodes depth first and queues their component fields. The caller must run applyFields
// afterwards, or the queued values are lost with the builder.
class Builder {
public:
    Builder(const std::shared_ptr<const SceneFile::Parsed>& parsed, Scene& scene, SceneTemplates* templates)
        : parsed_(parsed), scene_(scene), templates_(templates) {}

    // Builds one node description (or an include of one or more) under parent.
    void buildEntry(const json& j, const std::string& file, const std::string& ptr, SceneNode* parent,
                    std::vector<SceneNode*>* made) {
        if (!j.is_object()) fail(file, ptr, "expected a node object");
        // An entry with a "name" is a node even if it also has an "include", which applyNode then
        // refuses as an unknown member.
        if (auto inc = j.find("include"); inc != j.end() && !j.contains("name")) {
            if (!inc->is_string()) fail(file, joinPointer(ptr, "include"), "expected a file name");
            const std::string name = inc->get<std::string>();
            const json& doc = parsed_->files.at(name);
            if (doc.is_object() && doc.contains("nodes")) {
                // File name and pointer start over here, so errors are placed in the included file
                // and not at the include.
                buildList(doc["nodes"], name, "/nodes", parent, made);
                registerTemplates(doc, name);
            } else {
                buildEntry(doc, name, "", parent, made);
            }
            return;
        }
        SceneNode* n = buildNode(j, file, ptr, parent);
        if (made) made->push_back(n);
    }

    void buildList(const json& list, const std::string& file, const std::string& ptr, SceneNode* parent,
                   std::vector<SceneNode*>* made) {
        if (!list.is_array()) fail(file, ptr, "expected a list of nodes");
        for (std::size_t i = 0; i < list.size(); ++i) buildEntry(list[i], file, joinPointer(ptr, i), parent, made);
    }

    // doc must be a document inside the parsed set, because the addresses of its nodes are stored.
    // When a name is registered again, the later entry takes its place.
    void registerTemplates(const json& doc, const std::string& file) {
        auto t = doc.find("templates");
        if (t == doc.end()) return;
        if (!t->is_object()) fail(file, "/templates", "expected an object of templates by name");
        for (auto& [name, node] : t->items())
            templates_->byName[name] = SceneTemplates::Entry{file, joinPointer("/templates", name), &node};
    }

    // With a "template" member the template is applied first and the entry's own members on top: a
    // template at [0, 1, 0] whose instance says [5, 1, 0] ends at [5, 1, 0]. Children in the entry
    // come in addition to the template's and do not replace them.
    SceneNode* buildNode(const json& j, const std::string& file, const std::string& ptr, SceneNode* parent) {
        const json* desc = &j;
        std::string descFile = file, descPtr = ptr;
        if (auto t = j.find("template"); t != j.end()) {
            if (!t->is_string()) fail(file, joinPointer(ptr, "template"), "expected a template name");
            auto it = templates_->byName.find(t->get<std::string>());
            if (it == templates_->byName.end())
                fail(file, joinPointer(ptr, "template"), "no template named '" + t->get<std::string>() + "'");
            desc = it->second.node;
            descFile = it->second.file;
            descPtr = it->second.pointer;
        }
        SceneNode* n = scene_.createNode("Node", parent);
        try {
            applyNode(*n, *desc, descFile, descPtr);
            // overrides lets the "template" member through in this pass. In the first pass it is
            // refused, so a template's top node cannot itself name a template, though its children
            // can.
            if (desc != &j) applyNode(*n, j, file, ptr, true);  // the instance's own overrides
        } catch (...) {
            Lifecycle::destroyNode(*n);  // leave nothing half-built behind
            // Rethrown unchanged, so each enclosing buildNode removes its own node on the way out.
            throw;
        }
        return n;
    }

    void applyNode(SceneNode& n, const json& j, const std::string& file, const std::string& ptr, bool overrides = false) {
        if (!j.is_object()) fail(file, ptr, "expected a node object");
        // nlohmann::json iterates members in key order, not file order: "children" are built
        // before "name" is set, and "rotation" is applied after "euler". Paths are looked up
        // later, in applyFields, when the names are in place.
        for (auto& [key, v] : j.items()) {
            std::string kp = joinPointer(ptr, key);
            if (key == "name") {
                if (!v.is_string()) fail(file, kp, "expected a string");
                n.name = v.get<std::string>();
            } else if (key == "tag") {
                if (!v.is_string()) fail(file, kp, "expected a string");
                n.tag = v.get<std::string>();
            } else if (key == "active") {
                if (!v.is_boolean()) fail(file, kp, "expected true or false");
                n.setActive(v.get<bool>());
            } else if (key == "position") {
                n.setLocalPosition(vec3(v, file, kp));
            } else if (key == "euler") {
                n.setLocalEulerAngles(vec3(v, file, kp));
            } else if (key == "rotation") {
                if (!v.is_array() || v.size() != 4) fail(file, kp, "expected [x, y, z, w]");
                for (auto& e : v)
                    if (!e.is_number()) fail(file, kp, "expected numbers");
                // The file stores w last and the constructor takes it first, so [0, 0, 0, 1]
                // becomes Quat(1, 0, 0, 0), no rotation.
                n.setLocalRotation(Quat(v[3].get<float>(), v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
            } else if (key == "scale") {
                n.setLocalScale(vec3(v, file, kp));
            } else if (key == "components") {
                if (!v.is_array()) fail(file, kp, "expected a list of components");
                for (std::size_t i = 0; i < v.size(); ++i) buildComponent(n, v[i], file, joinPointer(kp, i));
            } else if (key == "children") {
                buildList(v, file, kp, &n, nullptr);
            } else if (key == "template" && overrides) {
            } else if (key == "comment") {
            } else {
                fail(file, kp, "unknown node member '" + key + "'");
            }
        }
    }

    Vec3 vec3(const json& v, const std::string& file, const std::string& ptr) {
        if (!v.is_array() || v.size() != 3) fail(file, ptr, "expected [x, y, z]");
        for (auto& e : v)
            if (!e.is_number()) fail(file, ptr, "expected [x, y, z] numbers");
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }

    // Creates the component at once so that bindings elsewhere can refer to it, sets "enabled"
    // directly and queues the rest for applyFields. Field names are checked against the class
    // here, their values when they are set.
    void buildComponent(SceneNode& n, const json& j, const std::string& file, const std::string& ptr) {
        if (!j.is_object()) fail(file, ptr, "expected a component object");
        auto t = j.find("type");
        if (t == j.end() || !t->is_string()) fail(file, joinPointer(ptr, "type"), "a component needs a \"type\"");
        const ClassInfo* cls = Registry::find(t->get<std::string>());
        if (!cls) fail(file, joinPointer(ptr, "type"), "unknown component type '" + t->get<std::string>() + "'");
        Component* c = n.addComponent(*cls);
        if (!c) fail(file, joinPointer(ptr, "type"), "component type '" + cls->name + "' cannot be created");
        for (auto& [key, v] : j.items()) {
            if (key == "type" || key == "comment") continue;
            std::string kp = joinPointer(ptr, key);
            if (key == "enabled") {
                if (!v.is_boolean()) fail(file, kp, "expected true or false");
                c->setEnabled(v.get<bool>());
                continue;
            }
            const FieldInfo* f = cls->field(key);
            if (!f) fail(file, kp, "class " + cls->name + " has no field '" + key + "'");
            pending_.push_back(PendingField{Ref<Component>(c), f, &v, file, kp});
        }
    }

    // Paths that begin with ./ or ../, and "." itself, start at the node that holds the component;
    // others start at the scene's roots. References inside a template need the relative form to
    // reach their own copy, since an absolute path gives the first match in the scene. The result
    // is a SceneNode, which toValue's cast relies on.
    Object* resolvePath(const json& v, SceneNode& from, const std::string& file, const std::string& ptr) {
        if (!v.is_string()) fail(file, ptr, "expected a node path");
        std::string path = v.get<std::string>();
        SceneNode* n = nullptr;
        if (path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0 || path == ".") n = from.find(path);
        else n = scene_.find(path);
        if (!n) fail(file, ptr, "no node at path '" + path + "'");
        return n;
    }

    Value toValue(const json& v, FieldKind kind, SceneNode& from, const std::string& file, const std::string& ptr) {
        switch (kind) {
        case FieldKind::Ref:
            if (v.is_null()) return Value();
            return RefValue{resolvePath(v, from, file, ptr)->objectId()};
        case FieldKind::RefList: {
            if (!v.is_array()) fail(file, ptr, "expected a list of node paths");
            ValueList out;
            // Null entries stay in the list as empty values, so the others keep their index.
            for (std::size_t i = 0; i < v.size(); ++i)
                out.push_back(v[i].is_null() ? Value() : Value(RefValue{resolvePath(v[i], from, file, joinPointer(ptr, i))->objectId()}));
            return out;
        }
        case FieldKind::Event: {
            if (!v.is_array()) fail(file, ptr, "expected a list of bindings");
            ValueList out;
            for (std::size_t i = 0; i < v.size(); ++i) {
                const json& b = v[i];
                std::string bp = joinPointer(ptr, i);
                if (!b.is_object()) fail(file, bp, "expected {target, component, op, arg}");
                for (auto& [k, _] : b.items())
                    if (k != "target" && k != "component" && k != "op" && k != "arg")
                        fail(file, joinPointer(bp, k), "unknown binding member '" + k + "'");
                if (!b.contains("target")) fail(file, bp, "a binding needs a \"target\" node path");
                auto* node = static_cast<SceneNode*>(resolvePath(b["target"], from, file, joinPointer(bp, "target")));
                if (!b.contains("component") || !b["component"].is_string())
                    fail(file, bp, "a binding needs a \"component\" class name");
                std::string compName = b["component"].get<std::string>();
                Component* comp = node->getComponent(compName);
                if (!comp) fail(file, joinPointer(bp, "component"), "node '" + node->path() + "' has no " + compName);
                if (!b.contains("op") || !b["op"].is_string()) fail(file, bp, "a binding needs an \"op\"");
                // The shape detail::toEvent reads. "arg" is left out when the file has none, so a
                // missing argument can be told from a null one.
                ValueMap m;
                m.emplace_back("target", RefValue{comp->objectId()});
                m.emplace_back("op", b["op"].get<std::string>());
                if (b.contains("arg")) m.emplace_back("arg", plain(b["arg"]));
                out.push_back(std::move(m));
            }
            return out;
        }
        default: return plain(v);
        }
    }

    static Value plain(const json& v) {
        switch (v.type()) {
        case json::value_t::null: return Value();
        case json::value_t::boolean: return v.get<bool>();
        // Whole numbers stay integers while 3.0 becomes a double; whether either fits the target
        // is decided later, where the value is used.
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return Value(v.get<std::int64_t>());
        case json::value_t::number_float: return v.get<double>();
        case json::value_t::string: return v.get<std::string>();
        case json::value_t::array: {
            ValueList l;
            for (auto& e : v) l.push_back(plain(e));
            return l;
        }
        case json::value_t::object: {
            ValueMap m;
            for (auto& [k, e] : v.items()) m.emplace_back(k, plain(e));
            return m;
        }
        default: return Value();
        }
    }

    // Runs once all nodes are built, in the order the fields were read. The first value refused
    // throws and leaves earlier fields set; the callers then destroy what was built.
    void applyFields() {
        for (auto& p : pending_) {
            Component* c = p.component.get();
            if (!c) continue;
            Value value = toValue(*p.value, p.field->kind, c->node(), p.file, p.pointer);
            if (auto err = p.field->set(*c, value); !err.empty()) fail(p.file, p.pointer, err);
        }
        pending_.clear();
    }

private:
    std::shared_ptr<const SceneFile::Parsed> parsed_;
    Scene& scene_;
    SceneTemplates* templates_;
    std::vector<PendingField> pending_;
};

} // namespace

// For "scenes/menu.json" the name becomes "menu.json" and includes are looked up in "scenes".
// Included names are relative to that one folder, even when the including file lies in a
// subfolder.
std::shared_ptr<const SceneFile::Parsed> SceneFile::parse(const std::filesystem::path& file, std::string* error,
                                                          std::atomic<float>* progress) {
    std::string text;
    std::string name = file.filename().string();
    if (!readFile(file, text)) {
        if (error) *error = file.string() + ": cannot be read";
        return nullptr;
    }
    std::filesystem::path folder = file.parent_path();
    return parseAll(text, name, &folder, error, progress);
}

std::shared_ptr<const SceneFile::Parsed> SceneFile::parseText(const std::string& text, const std::string& name,
                                                              std::string* error) {
    return parseAll(text, name, nullptr, error, nullptr);
}

// Adds the parsed scene to whatever roots the scene already has. When loading fails, roots are
// destroyed from the back down to the old count: with 2 before and 3 built, it stops at 2.
// Templates and file name are replaced on success alone. Nodes are not activated here;
// activateScene does that.
bool SceneFile::build(const std::shared_ptr<const Parsed>& parsed, Scene& scene, std::string* error) {
    auto templates = std::make_shared<SceneTemplates>();
    templates->parsed = parsed;
    const std::size_t rootsBefore = scene.roots_.size();
    scene.building_ = true;
    try {
        Builder b(parsed, scene, templates.get());
        const json& doc = parsed->files.at(parsed->mainFile);
        const std::string& file = parsed->mainFile;
        if (!doc.is_object()) fail(file, "", "a scene file is an object with \"nodes\"");
        for (auto& [key, _] : doc.items())
            if (key != "nodes" && key != "templates" && key != "include" && key != "comment" && key != "scene")
                fail(file, joinPointer("", key), "unknown scene member '" + key + "'");
        // Templates come first, from the main file and then from its includes, so nodes in either
        // can use them.
        b.registerTemplates(doc, file);
        if (auto inc = doc.find("include"); inc != doc.end()) {
            if (!inc->is_array()) fail(file, "/include", "expected a list of file names");
            // Types are checked in this pass, so the second pass over the list can read the names
            // directly.
            for (auto& [k, name] : inc->items()) {
                if (!name.is_string()) fail(file, "/include/" + k, "expected a file name");
                b.registerTemplates(parsed->files.at(name.get<std::string>()), name.get<std::string>());
            }
        }
        if (auto nodes = doc.find("nodes"); nodes != doc.end()) b.buildList(*nodes, file, "/nodes", nullptr, nullptr);
        if (auto inc = doc.find("include"); inc != doc.end())
            for (auto& name : *inc) {
                const std::string n = name.get<std::string>();
                const json& d = parsed->files.at(n);
                if (d.is_object() && d.contains("nodes")) b.buildList(d["nodes"], n, "/nodes", nullptr, nullptr);
            }
        // Last, because a field may refer to a node from an included file.
        b.applyFields();
    } catch (const LoadError& e) {
        while (scene.roots_.size() > rootsBefore) Lifecycle::destroyNode(*scene.roots_.back());
        scene.building_ = false;
        if (error) *error = e.message;
        return false;
    } catch (const json::exception& e) {
        // A value of a type the builder did not test for: still the file's fault, not the game's.
        while (scene.roots_.size() > rootsBefore) Lifecycle::destroyNode(*scene.roots_.back());
        scene.building_ = false;
        if (error) *error = parsed->mainFile + ": /: " + e.what();
        return false;
    }
    scene.building_ = false;
    scene.templates_ = templates;
    scene.file_ = parsed->mainFile;
    return true;
}

// Builds one copy of a template while the game runs, as a root when parent is null. The parsed
// JSON is walked again for each copy.
SceneNode* SceneFile::instantiate(Scene& scene, std::string_view templateName, SceneNode* parent, std::string* error) {
    if (!scene.templates_) {
        if (error) *error = "scene '" + scene.name() + "' has no templates";
        return nullptr;
    }
    auto it = scene.templates_->byName.find(templateName);
    if (it == scene.templates_->byName.end()) {
        if (error) *error = "scene '" + scene.name() + "' has no template '" + std::string(templateName) + "'";
        return nullptr;
    }
    SceneNode* root = nullptr;
    scene.building_ = true;
    try {
        Builder b(scene.templates_->parsed, scene, scene.templates_.get());
        root = b.buildNode(*it->second.node, it->second.file, it->second.pointer, parent);
        b.applyFields();
    } catch (const LoadError& e) {
        // Null when buildNode threw, since it has removed its node already; set when a field
        // failed, and then the whole copy is destroyed.
        if (root) Lifecycle::destroyNode(*root);
        scene.building_ = false;
        if (error) *error = e.message;
        return nullptr;
    } catch (const json::exception& e) {
        if (root) Lifecycle::destroyNode(*root);
        scene.building_ = false;
        if (error) *error = it->second.file + ": " + it->second.pointer + ": " + e.what();
        return nullptr;
    }
    // Lowered before activation, so nodes made by awake hooks do not count as part of this build.
    // A copy that is inactive or under an inactive parent is not awakened here.
    scene.building_ = false;
    if (root->activeInHierarchy()) Lifecycle::activateTree(*root);
    return root;
}

// False as well while no build has succeeded, because templates_ is null until then.
bool Scene::hasTemplate(std::string_view templateName) const {
    return templates_ && templates_->byName.count(templateName) > 0;
}

void activateScene(Scene& scene) {
    // Walk a snapshot: an awake hook may move its root to the kept-across-loads scene (which
    // shifts the list) or destroy it. Roots made at run time were awakened when made.
    std::vector<Ref<SceneNode>> roots;
    for (auto& r : scene.roots()) roots.emplace_back(r.get());
    // Each handle is looked up right before use, so a root destroyed by an earlier root's hook is
    // passed over.
    for (auto& ref : roots)
        if (SceneNode* r = ref.get(); r && r->activeSelf()) Lifecycle::activateTree(*r);
}

} // namespace rv
