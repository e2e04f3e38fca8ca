// The `roadvane` program: play (window; also with no subcommand), sim (headless harness), prefs
// (store tool).
#include "app/PlayHost.h"
#include "app/SimHarness.h"

#include "BuildInfo.h"

#include "engine/core/AssetPath.h"
#include "engine/core/Log.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/DataDirLock.h"
#include "engine/prefs/SqlitePrefStore.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

// Makes an empty folder with a unique name under the system's temporary directory. mkdtemp
// replaces the six X characters inside the string itself, so afterwards `tmpl` holds the real
// path. If it fails the program ends here with code 2, so a caller never gets an unusable path.
// Whoever calls this has to remove the folder.
std::filesystem::path makeFreshDataDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "roadvane-sim-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return tmpl;
}

// Only the exact value "1" switches the network off; "0", "true" or an empty value do not. The
// null test has to come first, because building a std::string from a null pointer is undefined.
bool offlineFromEnvironment() {
    const char* v = std::getenv("ROADVANE_OFFLINE");
    return v != nullptr && std::string(v) == "1";
}

// Runs one headless session and returns the process's exit code: 0 when it went well, 2 for a
// script that cannot be read, 1 for the other failures. `options` is taken by value, so the data
// folder and check mode set below do not reach the caller. The play command also uses this for its
// demo fallback.
int runSim(rv::app::SimOptions options, const std::string& script, bool demo, bool fresh, bool echoLog,
           const std::string& stateOut = "") {
    // Stays empty unless a temporary folder is made here, and only that folder is deleted at the
    // end. A data folder named by the caller wins over `fresh` and `demo` and is kept.
    std::filesystem::path freshDir;
    if (fresh || demo) {
        if (options.host.dataDir.empty()) {
            freshDir = makeFreshDataDir();
            options.host.dataDir = freshDir;
        }
    }
    // The demo checks its own script: a demo that did not reach its finish does not end well.
    if (demo) options.check = true;
    // Set before the harness is built, so anything logged while the game starts already follows
    // the choice.
    rv::Log::setEcho(echoLog);
    int failures = 0, unreadable = 0;
    std::string inUse;
    bool stateLost = false;
    {
        // The harness lives only inside this block. It owns the game, so leaving the block tears
        // the game down before its temporary data folder is deleted.
        rv::app::SimHarness harness(options);
        // Copied out because the message is printed after the harness is gone. A folder in use
        // does not stop the commands from running, but it suppresses the state file and makes the
        // exit code 1.
        inUse = harness.host().folderInUse();
        std::string path = script;
        // The demo's own script replaces any path given with --script.
        if (demo) path = (rv::assetDirectory() / "demo" / "demo.jsonl").string();
        if (path.empty() || path == "-") {
            failures = harness.run(std::cin, std::cout);
        } else {
            std::ifstream in(path);
            if (!in && demo) {
                std::cerr << "roadvane sim: cannot read the demo script " << path
                          << " (is the asset folder there? --assets DIR or ROADVANE_ASSETS)\n";
                // The value kept here becomes the exit code: 1 for a missing demo script, which
                // belongs to the installation, and 2 for a path the user gave, like other usage
                // errors.
                unreadable = 1;
            } else if (!in) {
                std::cerr << "roadvane sim: cannot read script " << path << "\n";
                unreadable = 2;
            } else {
                failures = harness.run(in, std::cout);
            }
        }
        std::string error;
        // Needs the live engine, so it runs after the last command but before the block ends. A
        // failed write is only remembered, so the demo summary and the folder cleanup still
        // happen.
        if (!stateOut.empty() && inUse.empty() && !rv::app::writeStateFile(harness.host().engine(), stateOut, &error)) {
            std::cerr << "roadvane sim: " << error << "\n";
            stateLost = true;
        }
        // The JSON lines are for programs; a person watching the demo gets how it went.
        if (demo && !unreadable) std::cout << harness.levelSummary() << std::endl;
    }
    // The error_code form does not throw on a file system error: a folder that cannot be removed
    // is left behind and the exit code stays the same.
    if (!freshDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(freshDir, ec);
    }
    // The order sets which problem is reported when there are several: unreadable script, then
    // folder in use, then failed expectations, then a lost state file.
    if (unreadable) return unreadable;
    if (!inUse.empty()) {
        std::cerr << "roadvane sim: " << inUse << "\n";
        return 1;
    }
    if (options.check && failures > 0) {
        std::cerr << "roadvane sim: " << failures << " expectation(s) failed\n";
        return 1;
    }
    return stateLost ? 1 : 0;
}

} // namespace

// Binds the options of all three commands to local variables, parses once, then runs the branch of
// the chosen command. Values CLI11 does not check itself, such as sizes and the clock, are checked
// inside the branch. Exit code 2 stands for a usage error and 1 for a run that failed.
int main(int argc, char** argv) {
    CLI::App app{"Road Vane 3D"};
    app.set_version_flag("--version", std::string("roadvane ") + ROADVANE_VERSION);
    // Options of the program (--assets) may also follow the subcommand.
    app.fallthrough();
    std::string assets;
    app.add_option("--assets", assets, "asset folder (default $ROADVANE_ASSETS, else <exe>/../share/roadvane)")
        ->check(CLI::ExistingDirectory);

    bool playOffline = false;
    app.add_flag("--offline", playOffline,
                 "make no network request at all (also ROADVANE_OFFLINE=1, or the stored setting Offline = 1); sim "
                 "never uses the network");

    rv::app::SimOptions sim;
    std::string dataDir, script, now, screen = "1280x720";
    bool demo = false, fresh = false, echoLog = false;
    auto* simCmd = app.add_subcommand("sim", "run the game headless, driven by JSON commands (one per line)");
    // Written straight into the options struct, so its 1/60 default stands when the option is
    // absent. Zero and negative values are refused during parsing.
    simCmd->add_option("--dt", sim.dt, "frame time in seconds (default 1/60)")->check(CLI::PositiveNumber);
    simCmd->add_option("--scene", sim.startScene, "build index to start at (default 0)");
    simCmd->add_option("--data-dir", dataDir, "data folder (default $ROADVANE_DATA_DIR or the XDG data folder)");
    simCmd->add_flag("--fresh-data-dir", fresh, "use a new empty data folder, removed at the end");
    simCmd->add_option("--seed", sim.host.seed, "seed of the random numbers");
    simCmd->add_option("--now", now, "local clock at start, \"yyyy-MM-dd HH:mm:ss\"");
    simCmd->add_option("--screen", screen, "screen size WxH");
    simCmd->add_option("--script", script, "file of commands (default: standard input)");
    simCmd->add_flag("--check", sim.check, "compare answers with each line's \"expect\"; exit 1 on a mismatch");
    simCmd->add_flag("--demo", demo, "play the short scripted demo session and print its answers");
    simCmd->add_flag("--echo-log", echoLog, "copy the engine log to standard error");
    std::string simScenes, simShots, simStateOut;
    simCmd->add_option("--scenes-dir", simScenes, "read the scene files from this folder (checks)");
    simCmd->add_option("--shots-dir", simShots,
                       "the folder screenshots are written into (default the data folder's screenshots/)");
    simCmd->add_option(
        "--state-out", simStateOut,
        "when the script ends, write the state and where every vehicle and the character stand (one JSON object)");

    std::string playData, playSize = "1280x720", playShot;
    bool playFullscreen = false;
    // -1 stands for no --frames option; only a value above 0 makes the run count as a check run
    // further down.
    int playFrames = -1;
    auto* playCmd = app.add_subcommand("play", "play the game in a window");
    playCmd->add_option("--data-dir", playData, "data folder");
    playCmd->add_option("--size", playSize, "window size WxH (default 1280x720)");
    playCmd->add_flag("--fullscreen", playFullscreen, "start in fullscreen (F11 toggles)");
    playCmd->add_option("--frames", playFrames, "quit after this many frames (checks)");
    playCmd->add_option("--screenshot", playShot, "write the last frame as PNG when quitting (checks)");
    int playScene = 0;
    bool playStats = false, playEcho = false, playUncapped = false;
    std::string playScenes;
    playCmd->add_flag("--echo-log", playEcho, "copy the engine log to standard error (it is always in roadvane.log in the data folder)");
    playCmd->add_option("--scenes-dir", playScenes, "read the scene files from this folder (checks)");
    playCmd->add_option("--scene", playScene, "build index to start at (default 0)");
    playCmd->add_flag("--stats", playStats,
                      "print frame times (after each scene's first second) and store call times as one JSON line when quitting");
    playCmd->add_flag("--uncapped", playUncapped, "no frame pacing and no vertical sync (measuring)");
    std::string playStateOut, playScript;
    bool playCheck = false;
    playCmd->add_option(
        "--state-out", playStateOut,
        "when play ends, write the state and where every vehicle and the character stand (one JSON object)");
    playCmd->add_option("--script", playScript,
                        "run these harness commands in the window (\"-\": standard input), answers on standard output");
    playCmd->add_flag("--check", playCheck,
                      "with --script: compare answers with each line's \"expect\"; exit 1 on a mismatch");

    std::string prefsData, prefsKey, prefsString;
    // Optional, so that `--int 0` is a write of zero while leaving the option out is a plain read.
    std::optional<int> prefsInt;
    auto* prefsCmd = app.add_subcommand("prefs", "read or write one stored value");
    prefsCmd->add_option("--data-dir", prefsData, "data folder");
    prefsCmd->add_option("key", prefsKey, "key (case-sensitive)")->required();
    prefsCmd->add_option("--int", prefsInt, "write this integer");
    prefsCmd->add_option("--string", prefsString, "write this string");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end well; any other mistake on the command line is a usage error.
        const int printed = app.exit(e);
        // CLI11 has its own non-zero code for each kind of mistake; they are all folded into 2.
        return printed == 0 ? 0 : 2;
    }
    // The asset resolver reads the variable, so the option overrides an inherited one.
    if (!assets.empty()) setenv("ROADVANE_ASSETS", std::filesystem::absolute(assets).c_str(), 1);

    if (*simCmd) {
        sim.host.dataDir = dataDir;
        sim.host.scenesDir = simScenes;
        // Made absolute against the current working directory. An empty value is left alone so
        // that the default folder applies.
        if (!simShots.empty()) sim.host.shotsDir = std::filesystem::absolute(simShots);
        if (!now.empty()) {
            rv::LocalDateTime t;
            if (!rv::LocalDateTime::parse(now, t)) {
                std::cerr << "roadvane sim: --now must look like \"2026-12-23 12:00:00\"\n";
                return 2;
            }
            sim.host.now = t;
        }
        int w = 0, h = 0;
        // Both numbers must convert: "1280x720" gives 2 conversions, "1280" gives only 1 and is
        // refused, and "0x720" converts but fails the range test.
        if (std::sscanf(screen.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
            std::cerr << "roadvane sim: --screen must look like 1280x720\n";
            return 2;
        }
        sim.host.screenWidth = w;
        sim.host.screenHeight = h;
        return runSim(sim, script, demo, fresh, echoLog, simStateOut);
    }
    // As an installed program, `roadvane` alone plays.
    if (*playCmd || app.get_subcommands().empty()) {
        rv::app::PlayOptions play;
        play.host.dataDir = playData;
        play.fullscreen = playFullscreen;
        play.quitAfterFrames = playFrames;
        play.screenshotAtQuit = playShot;
        play.startScene = playScene;
        play.printStats = playStats;
        play.echoLog = playEcho;
        play.host.scenesDir = playScenes;
        play.uncapped = playUncapped;
        play.stateOut = playStateOut;
        play.script = playScript;
        play.check = playCheck;
        // Refused before any window is opened.
        if (!play.script.empty() && !play.screenshotAtQuit.empty()) {
            std::cerr << "roadvane play: --screenshot does not go with --script (the script's \"screenshot\" command "
                         "takes pictures)\n";
            return 2;
        }
        if (std::sscanf(playSize.c_str(), "%dx%d", &play.width, &play.height) != 2 || play.width <= 0 || play.height <= 0) {
            std::cerr << "roadvane play: --size must look like 1280x720\n";
            return 2;
        }
        play.host.offline = playOffline || offlineFromEnvironment();
        // A run asked to measure or capture something must not turn into the headless demo, which
        // would end without doing so.
        const bool checkRun = playFrames > 0 || !playShot.empty() || playStats;
        std::string error;
        bool fatal = false;
        {
            // The inner scope destroys the play host before the code below goes on, so the
            // fallback, which may use the same data folder, does not start beside it.
            rv::app::PlayHost host(play);
            // A successful open returns from here, so everything after this block deals with a
            // window that did not open. `error` and `fatal` are declared outside to outlive the
            // host.
            if (host.open(&error, &fatal)) return host.run();
        }
        if (!play.script.empty()) {
            // A script asked for the window's loop: the headless harness would answer for another one.
            std::cerr << "roadvane play: " << (fatal ? error : rv::app::windowProblem(error))
                      << "; --script needs a window (`roadvane sim` runs it headless)\n";
            return 2;
        }
        // Only with no display named at all (a server, a CI box) does a plain start fall back to
        // the headless demo; a display that cannot be used, or a check run, fails and says why.
        if (!fatal && !checkRun && !rv::app::displayNamed()) {
            std::cerr << "roadvane play: no display is set (neither DISPLAY nor WAYLAND_DISPLAY): playing the headless "
                         "demo instead (roadvane sim --demo).\n";
            // Without --data-dir this is empty and the demo gets a temporary folder, so the
            // player's default folder is not used. A folder that was named is used and kept.
            sim.host.dataDir = playData;
            return runSim(sim, "", true, playData.empty(), false);
        }
        // A fatal error is printed as it is; any other goes through windowProblem first.
        std::cerr << "roadvane play: " << (fatal ? error : rv::app::windowProblem(error)) << "\n";
        return 1;
    }
    if (*prefsCmd) {
        std::filesystem::path dir = prefsData.empty() ? rv::defaultDataDir() : std::filesystem::path(prefsData);
        // A running game holds its values in memory and writes them back: a value written
        // beside it would be overwritten, and it would never see it.
        rv::DataDirLock lock(dir);
        if (!lock.acquired()) {
            std::cerr << "roadvane prefs: " << lock.problem() << "; quit the game first\n";
            return 1;
        }
        // Declared after the lock and therefore destroyed before it: the folder stays locked for
        // as long as the store is open.
        auto store = rv::SqlitePrefStore::open(dir / rv::kPrefsFileName);
        if (prefsInt) store->setInt(prefsKey, *prefsInt);
        // Tests whether the option was given, not whether its text is empty, so `--string ""` is
        // still a write. With both options the integer is written first.
        if (prefsCmd->count("--string")) store->setString(prefsKey, prefsString);
        // Read after the writes, so the printed line shows what the store now holds. A key with
        // neither value prints int=unset string=unset.
        auto i = store->findInt(prefsKey);
        auto s = store->findString(prefsKey);
        std::cout << prefsKey << ": int=" << (i ? std::to_string(*i) : "unset")
                  << " string=" << (s ? "\"" + *s + "\"" : "unset") << "\n";
        if (prefsInt || prefsCmd->count("--string")) {
            // flush returns an empty string on success. The value line is already printed by then,
            // so a caller must look at the exit code to know that it was saved. A plain read skips
            // this step.
            if (std::string error = store->flush(); !error.empty()) {
                std::cerr << "roadvane prefs: \"" << prefsKey << "\" was not saved to " << store->file() << " (" << error << ")\n";
                return 1;
            }
        }
        return 0;
    }
    return 0;
}
