#pragma once
// Scene files: JSON documents of nodes, components with field values, references by node path,
// button bindings, templates and included files. Reading and parsing touch no engine object, so
// they can run on a loading thread; building runs on the main thread.
//
//   { "nodes": [ { "name": "Canvas", "tag": "Untagged", "active": true,
//                  "position": [0,0,0], "euler": [0,0,0], "scale": [1,1,1],
//                  "components": [ { "type": "UiText", "text": "$0" },
//                                  { "type": "UiButton",
//                                    "onClick": [ { "target": "/GameManager", "component": "GameManager",
//                                                   "op": "Finish" } ] } ],
//                  "children": [ { "include": "canvas/menu.json" } ] } ],
//     "templates": { "SideObjects": { "name": "SideObjects", ... } },
//     "include": [ "level/traffic.json" ] }
//
// A reference field takes a node path: "/A/B" from the scene root, or "./B" from the node the
// component sits on. A path to a node fills a component reference with that node's component of
// the field's type. A bad file fails with a message naming the file and the JSON pointer.
#include "engine/core/Scene.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace rv {

class SceneFile {
public:
    struct Parsed;  // a parsed document with its includes merged

    /// Reads and parses a scene file and its includes. Safe on any thread.
    static std::shared_ptr<const Parsed> parse(const std::filesystem::path& file, std::string* error,
                                               std::atomic<float>* progress = nullptr);
    /// Parses scene JSON held in memory (tests); `name` is used in messages.
    static std::shared_ptr<const Parsed> parseText(const std::string& text, const std::string& name,
                                                   std::string* error);
    /// Builds the nodes into `scene` (not yet awakened). On error nothing is left in the scene.
    static bool build(const std::shared_ptr<const Parsed>& parsed, Scene& scene, std::string* error);
    /// Builds and activates a template of the scene under `parent`.
    static SceneNode* instantiate(Scene& scene, std::string_view templateName, SceneNode* parent, std::string* error);
};

/// Awakens and enables the active nodes of a freshly built scene, in file order.
void activateScene(Scene& scene);

} // namespace rv
