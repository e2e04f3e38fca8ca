#pragma once
// A scene owns its root nodes (and through them every node and component).
#include "engine/core/SceneNode.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

struct SceneTemplates;  // templates of the scene file, instantiated at run time

class Scene {
public:
    explicit Scene(std::string name = "Scene", int buildIndex = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::string& file() const { return file_; }

    /// Creates a node: a root, or the last child of `parent`.
    SceneNode* createNode(std::string name, SceneNode* parent = nullptr);
    const std::vector<std::unique_ptr<SceneNode>>& roots() const { return roots_; }
    /// Node by absolute path "/A/B" (or "A/B"); nullptr when missing.
    SceneNode* find(std::string_view path) const;
    /// Every node of the scene, depth first (for searches).
    void forEachNode(const std::function<void(SceneNode&)>& fn) const;

    /// Instantiates a template of the scene file under `parent`; nullptr (and a log line) when
    /// the scene has no such template or it fails to build.
    SceneNode* instantiate(std::string_view templateName, SceneNode* parent = nullptr);
    bool hasTemplate(std::string_view templateName) const;

private:
    friend class SceneNode;
    friend class SceneFile;
    friend class SceneManager;
    friend class Lifecycle;
    friend class Engine;
    std::string name_;
    int buildIndex_;
    std::string file_;
    std::vector<std::unique_ptr<SceneNode>> roots_;
    std::shared_ptr<SceneTemplates> templates_;
    bool building_ = false;  // nodes being built by the loader are not awakened yet
};

} // namespace rv
