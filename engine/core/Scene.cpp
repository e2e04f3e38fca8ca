/*
 * Owns a scene's root nodes and offers creation, path lookup, traversal and template instances on
 * them. Roots live in one list, nodes below them are reached through their parents, and building
 * from templates is handed to SceneFile.
 */
#include "engine/core/Scene.h"

#include "engine/base/Log.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneFile.h"

namespace rv {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // Destroy roots one by one so hooks run while the rest of the scene still exists.
    while (!roots_.empty()) Lifecycle::destroyNode(*roots_.back());
}

SceneNode* Scene::createNode(std::string name, SceneNode* parent) {
    if (parent) return parent->createChild(std::move(name));
    auto node = std::make_unique<SceneNode>(std::move(name));
    node->scene_ = this;
    SceneNode* raw = node.get();
    roots_.push_back(std::move(node));
    return raw;
}

SceneNode* Scene::find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    // Roots may share a name: when "/A/B" is not found under the first A, the next root named A is
    // tried.
    for (auto& r : roots_) {
        if (r->name != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (SceneNode* n = r->find(path.substr(slash + 1))) return n;
    }
    return nullptr;
}

void Scene::forEachNode(const std::function<void(SceneNode&)>& fn) const {
    std::vector<SceneNode*> stack;
    // Pushed in reverse, so the first root is popped first. Children are read after fn returns, so
    // fn may add some, but it must not destroy nodes: the stack holds plain pointers.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneNode* n = stack.back();
        stack.pop_back();
        fn(*n);
        auto& ch = n->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(it->get());
    }
}

SceneNode* Scene::instantiate(std::string_view templateName, SceneNode* parent) {
    std::string error;
    SceneNode* node = SceneFile::instantiate(*this, templateName, parent, &error);
    if (!node) log(error);
    return node;
}

} // namespace rv
