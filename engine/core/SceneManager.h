#pragma once
// The build table and every scene change: by index or name at the end of the frame, in the
// background with progress, additive or single, unloads, the active scene and the scene-loaded
// event. Objects kept across loads live in a scene of their own.
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rv {

struct BuildEntry {
    int index;
    std::string name;
    std::string file;  // relative to the scenes folder
};

enum class LoadMode { Single, Additive };

/// In the log line of a scene that could not be loaded; hosts look for it to show the failure.
inline constexpr const char* kSceneLoadFailed = "failed to load";

/// A background scene load: progress 0..0.9 while the file is read, held at 0.9 while
/// allowSceneActivation is false, 1 and done once the scene is built.
class AsyncLoad {
public:
    /// Loads in step see the reader's progress only from the end of a frame on, never while it
    /// runs, so nothing in a frame depends on how far the reader got.
    float progress() const { return inStep_ ? shown_ : progress_.load(); }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    /// Kept for callers that set it; the reading thread runs at normal priority whatever it is.
    int priority = 0;
    const std::string& error() const { return error_; }

private:
    friend class SceneManager;
    std::atomic<float> progress_{0};
    bool inStep_ = false;
    float shown_ = 0;  // progress as of the last end of frame (loads in step)
    bool done_ = false;
    std::string error_;
};

class SceneManager {
public:
    SceneManager();
    ~SceneManager();

    /// Folder of scene files (default: assets/scenes).
    void setScenesFolder(std::filesystem::path folder);
    const std::filesystem::path& scenesFolder() const { return folder_; }
    void setBuildTable(std::vector<BuildEntry> table);
    /// Reads build.json of the scenes folder; false and a log line when it fails.
    bool loadBuildTable();
    const std::vector<BuildEntry>& buildTable() const { return table_; }
    const BuildEntry* entry(int index) const;
    const BuildEntry* entry(std::string_view name) const;

    /// A file the scene needs (its road graph, say) turned out damaged while it was set up: the
    /// same failure as a damaged scene file, logged the same way.
    void reportLoadFailure(const Scene& scene, const std::string& error);

    /// Loads at the end of this frame. False (and a log line) for an unknown index or name.
    bool loadScene(int index, LoadMode mode = LoadMode::Single);
    bool loadScene(std::string_view name, LoadMode mode = LoadMode::Single);
    /// Reads the file on a background thread; builds the scene at an end of frame once read and
    /// allowed. nullptr for an unknown index or name. With loads in step, the end of the frame
    /// that started it waits for the reader.
    std::shared_ptr<AsyncLoad> loadSceneAsync(int index, LoadMode mode = LoadMode::Single);
    std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name, LoadMode mode = LoadMode::Single);
    /// Unloads a loaded scene by name at the end of the frame.
    bool unloadScene(std::string_view name);

    /// Builds a scene from a file now (tests, tools). nullptr and `error` on failure.
    Scene* loadSceneFileNow(const std::filesystem::path& file, std::string* error = nullptr,
                            LoadMode mode = LoadMode::Single, int buildIndex = -1, std::string name = "");
    /// An empty scene made active (tests).
    Scene& createScene(std::string name, int buildIndex = -1);

    Scene* activeScene() const { return active_; }
    void setActiveScene(Scene* scene) { active_ = scene; }
    const std::vector<std::unique_ptr<Scene>>& loadedScenes() const { return scenes_; }
    Scene& persistentScene() { return *persistent_; }
    /// Whether the scene is one of the loaded ones or the persistent one.
    bool isLoaded(const Scene* scene) const;
    /// Keeps a root node alive across loads (moves it into the persistent scene).
    void dontDestroyOnLoad(SceneNode& node);

    /// Called after a scene is built and activated.
    std::vector<std::function<void(Scene&, LoadMode)>> sceneLoaded;

    /// In step (harness, checks): a background load's file is read by the end of the frame that
    /// asked for it, so the frame a scene arrives on never depends on the reader's speed.
    /// Off (the default, a played game): the reader runs free behind the progress bar.
    void setLoadsInStep(bool on) { loadsInStep_ = on; }
    bool loadsInStep() const { return loadsInStep_; }

    /// Whether a load is waiting for the end of the frame (the harness waits on it).
    bool hasPendingWork() const;
    /// Applies pending loads and unloads (the engine calls this at the end of a frame). True
    /// when a single load replaced the loaded scenes.
    bool applyPending();
    void unloadAll();

private:
    struct Pending;
    void unloadNow(Scene* scene);
    /// Builds a parsed scene (unloading the others first for a single load), makes it active
    /// where it should be, wakes it, runs `beforeEvent` and then the scene-loaded callbacks.
    /// Null with the reason in `error` when the build fails.
    Scene* buildAndActivate(const std::shared_ptr<const SceneFile::Parsed>& parsed, LoadMode mode,
                            const std::string& name, int buildIndex, std::string& error,
                            const std::function<void()>& beforeEvent = {});
    std::filesystem::path folder_;
    std::vector<BuildEntry> table_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    std::vector<std::shared_ptr<Pending>> pending_;
    std::vector<std::string> pendingUnloads_;
    bool loadsInStep_ = false;
};

} // namespace rv
