/*
 * Queues scene loads and unloads as they are asked for and carries them out together when
 * applyPending runs, so a scene isn't torn down under the code that asked. A load becomes a
 * Pending record; a background one also gets a reader thread that only parses, while building and
 * activation stay with the caller of applyPending. Both queued loads and loadSceneFileNow end in
 * buildAndActivate, which owns the order of unloading, building, choosing the active scene, waking
 * and callbacks. Unloading goes through unloadNow, and the persistent scene is kept outside the
 * list it works on.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/JsonText.h"

#include "engine/core/AssetPath.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <thread>

namespace rv {

// One queued load. Until `read` turns true, `parsed` and `error` belong to the reader thread; the
// main thread may look at them only after seeing the flag or joining.
struct SceneManager::Pending {
    BuildEntry entry;
    LoadMode mode;
    std::shared_ptr<AsyncLoad> async;  // null: a plain load, read at the end of the frame
    std::thread reader;
    std::shared_ptr<const SceneFile::Parsed> parsed;
    std::string error;
    std::atomic<bool> read{false};
    // The reader writes into this record through a raw pointer, so it must finish before the
    // members go. Destroying a thread that is still joinable would also end the program.
    ~Pending() {
        if (reader.joinable()) reader.join();
    }
};

SceneManager::SceneManager() : folder_(assetDirectory() / "scenes") {
    // Held apart from scenes_, so a single load, which empties that list, leaves it alone.
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
}

// Runs while the members still exist, so node hooks fired by the teardown can still reach the
// manager.
SceneManager::~SceneManager() { unloadAll(); }

void SceneManager::setScenesFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
void SceneManager::setBuildTable(std::vector<BuildEntry> table) { table_ = std::move(table); }

bool SceneManager::loadBuildTable() {
    nlohmann::json j;
    std::string error;
    if (!readJsonFile(folder_ / "build.json", (folder_ / "build.json").string(), j, &error)) {
        log("Scene table " + error);
        return false;
    }
    try {
        // Filled on the side and moved in only when complete: at() and get() throw on a missing
        // key or wrong type, and the old table then stays in use.
        std::vector<BuildEntry> table;
        for (auto& e : j.at("scenes"))
            table.push_back({e.at("index").get<int>(), e.at("name").get<std::string>(), e.at("file").get<std::string>()});
        table_ = std::move(table);
        return true;
    } catch (const std::exception& e) {
        log("Scene table build.json is malformed: " + std::string(e.what()));
        return false;
    }
}

// The first match wins. The pointer leads into table_, so it is good only until the table is
// replaced.
const BuildEntry* SceneManager::entry(int index) const {
    for (auto& e : table_)
        if (e.index == index) return &e;
    return nullptr;
}
const BuildEntry* SceneManager::entry(std::string_view name) const {
    for (auto& e : table_)
        if (e.name == name) return &e;
    return nullptr;
}

bool SceneManager::loadScene(int index, LoadMode mode) {
    const BuildEntry* e = entry(index);
    if (!e) {
        log("Scene with build index " + std::to_string(index) + " couldn't be loaded because it is not in the build table");
        return false;
    }
    auto p = std::make_shared<Pending>();
    // Copied, because the table may be replaced before the load is applied.
    p->entry = *e;
    p->mode = mode;
    pending_.push_back(p);
    return true;
}

bool SceneManager::loadScene(std::string_view name, LoadMode mode) {
    const BuildEntry* e = entry(name);
    if (!e) {
        log("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the build table");
        return false;
    }
    return loadScene(e->index, mode);
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int index, LoadMode mode) {
    const BuildEntry* e = entry(index);
    if (!e) {
        log("Scene with build index " + std::to_string(index) + " couldn't be loaded because it is not in the build table");
        return nullptr;
    }
    auto p = std::make_shared<Pending>();
    p->entry = *e;
    p->mode = mode;
    p->async = std::make_shared<AsyncLoad>();
    // Fixed for this load when it starts; switching the setting later doesn't change which
    // progress value it reports.
    p->async->inStep_ = loadsInStep_;
    std::filesystem::path file = folder_ / e->file;
    // The thread gets a raw pointer, not a shared one: if it held the last reference, ~Pending
    // would run on the reader itself and try to join its own thread.
    Pending* raw = p.get();
#ifdef __EMSCRIPTEN__
    // The page has no threads: the file is read now; the rest of the load goes on as usual.
    raw->parsed = SceneFile::parse(file, &raw->error, &raw->async->progress_);
    raw->read.store(true);
#else
    p->reader = std::thread([raw, file] {
        raw->parsed = SceneFile::parse(file, &raw->error, &raw->async->progress_);
        // Set last, so whoever sees true also sees the finished `parsed` and `error`.
        raw->read.store(true);
    });
#endif
    pending_.push_back(p);
    return p->async;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(std::string_view name, LoadMode mode) {
    const BuildEntry* e = entry(name);
    if (!e) {
        log("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the build table");
        return nullptr;
    }
    return loadSceneAsync(e->index, mode);
}

bool SceneManager::unloadScene(std::string_view name) {
    for (auto& s : scenes_)
        if (s->name() == name) {
            // Only the name is kept, and it is looked up again when applied; a scene gone by then
            // is skipped.
            pendingUnloads_.emplace_back(name);
            return true;
        }
    return false;
}

void SceneManager::dontDestroyOnLoad(SceneNode& node) {
    // Climbs to the top, since only roots are owned by a scene: passing C of /A/B/C moves the
    // whole of A.
    SceneNode* root = &node;
    while (root->parent()) root = root->parent();
    Scene* from = root->scene();
    if (!from || from == persistent_.get()) return;
    // Move the root's ownership into the persistent scene.
    auto& roots = from->roots_;
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (it->get() != root) continue;
        std::unique_ptr<SceneNode> owned = std::move(*it);
        roots.erase(it);
        // Every node stores its own scene pointer, so the whole subtree is walked and repointed,
        // not just the root.
        std::vector<SceneNode*> stack{owned.get()};
        while (!stack.empty()) {
            SceneNode* n = stack.back();
            stack.pop_back();
            n->scene_ = persistent_.get();
            for (auto& c : n->children()) stack.push_back(c.get());
        }
        persistent_->roots_.push_back(std::move(owned));
        return;
    }
}

Scene& SceneManager::createScene(std::string name, int buildIndex) {
    scenes_.push_back(std::make_unique<Scene>(std::move(name), buildIndex));
    active_ = scenes_.back().get();
    return *active_;
}

void SceneManager::unloadNow(Scene* scene) {
    for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
        if (it->get() != scene) continue;
        std::unique_ptr<Scene> owned = std::move(*it);
        scenes_.erase(it);
        // The list and active_ are updated before the nodes are destroyed, so their hooks no
        // longer find this scene as loaded or active.
        if (active_ == scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
        owned.reset();  // destroys the nodes with their hooks
        return;
    }
}

// Loaded scenes go first, then the persistent roots. The persistent Scene object itself stays,
// emptied. Each round takes back() afresh, as hooks may change the lists; the second loop relies
// on destroyNode removing the root from roots_.
void SceneManager::unloadAll() {
    while (!scenes_.empty()) unloadNow(scenes_.back().get());
    if (persistent_) {
        while (!persistent_->roots_.empty()) Lifecycle::destroyNode(*persistent_->roots_.back());
    }
}

Scene* SceneManager::loadSceneFileNow(const std::filesystem::path& file, std::string* error, LoadMode mode,
                                      int buildIndex, std::string name) {
    std::string err;
    auto parsed = SceneFile::parse(file, &err);
    if (!parsed) {
        if (error) *error = err;
        return nullptr;
    }
    if (name.empty()) name = file.stem().string();
    Scene* raw = buildAndActivate(parsed, mode, name, buildIndex, err);
    if (!raw && error) *error = err;
    return raw;
}

Scene* SceneManager::buildAndActivate(const std::shared_ptr<const SceneFile::Parsed>& parsed, LoadMode mode,
                                      const std::string& name, int buildIndex, std::string& error,
                                      const std::function<void()>& beforeEvent) {
    // Old scenes go before the new one is built, so the two never coexist in a single load.
    if (mode == LoadMode::Single)
        while (!scenes_.empty()) unloadNow(scenes_.back().get());
    auto scene = std::make_unique<Scene>(name, buildIndex);
    if (!SceneFile::build(parsed, *scene, &error)) return nullptr;
    Scene* raw = scene.get();
    // Listed and, where due, made active before waking, so hooks that run in activateScene already
    // see it as loaded. An additive scene becomes active only when there is no active one.
    scenes_.push_back(std::move(scene));
    if (mode == LoadMode::Single || !active_) active_ = raw;
    activateScene(*raw);
    if (beforeEvent) beforeEvent();
    // Iterates over a copy, so a callback may add or remove callbacks without breaking the loop.
    for (auto& cb : std::vector(sceneLoaded)) cb(*raw, mode);
    return raw;
}

bool SceneManager::hasPendingWork() const { return !pending_.empty() || !pendingUnloads_.empty(); }

bool SceneManager::applyPending() {
    bool replaced = false;
    // Taken out first: an unload asked for by a hook during this pass lands in the fresh list and
    // waits for the next call.
    auto unloads = std::move(pendingUnloads_);
    pendingUnloads_.clear();
    for (auto& name : unloads)
        for (auto& s : scenes_)
            if (s->name() == name) {
                unloadNow(s.get());
                // unloadNow erased from scenes_, so this loop's iterator is no longer usable. One
                // request removes one scene, even if two share the name.
                break;
            }

    if (loadsInStep_)
        for (auto& p : pending_) {
            // Waiting here makes every queued file read by now, so the frame a scene arrives on
            // doesn't hang on disk speed.
            if (p->reader.joinable()) p->reader.join();
            if (p->async) p->async->shown_ = p->async->progress_.load();
        }
    // Loads apply in the order asked; a background load waits until read and allowed.
    while (!pending_.empty()) {
        auto p = pending_.front();
        if (p->async) {
            // Stops the whole queue, not just this load: with A held in the background and B
            // queued after it, B waits too, even if B is a plain load.
            if (!p->read.load()) break;
            // A failed read is reported at once, held or not: there is nothing to activate.
            if (!p->async->allowSceneActivation && p->parsed) break;
            if (p->reader.joinable()) p->reader.join();
        } else {
            p->parsed = SceneFile::parse(folder_ / p->entry.file, &p->error);
        }
        // Removed before building, because hooks and callbacks may queue more loads and reshape
        // pending_; the local `p` keeps the record alive. A plain load queued that way is applied
        // in this same loop.
        pending_.erase(pending_.begin());
        std::string error = p->error;
        if (p->parsed) {
            // Passed as beforeEvent, so scene-loaded callbacks already find the load done with
            // progress 1.
            auto finished = [&p] {
                if (!p->async) return;
                p->async->progress_.store(1.0f);
                p->async->shown_ = 1.0f;
                p->async->done_ = true;
            };
            if (buildAndActivate(p->parsed, p->mode, p->entry.name, p->entry.index, error, finished)) {
                replaced = replaced || p->mode == LoadMode::Single;
                continue;
            }
        }
        log("Scene '" + p->entry.name + "' " + kSceneLoadFailed + ": " + error);
        if (p->async) {
            p->async->error_ = error;
            // A failed load also counts as done, so code waiting on isDone() doesn't wait forever;
            // error() tells the two outcomes apart.
            p->async->done_ = true;
        }
    }
    return replaced;
}

void SceneManager::reportLoadFailure(const Scene& scene, const std::string& error) {
    log("Scene '" + scene.name() + "' " + kSceneLoadFailed + ": " + error);
}

bool SceneManager::isLoaded(const Scene* scene) const {
    if (!scene) return false;
    if (scene == persistent_.get()) return true;
    for (auto& s : scenes_)
        if (s.get() == scene) return true;
    return false;
}

} // namespace rv
