#pragma once
// Device services that scripts use, behind one interface so tests and the harness can fix them:
// cache folder, links, tilt, pointer axis, random numbers, local clock, screen size, quitting.
#include "engine/base/Math.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace rv {

/// A local date and time.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    /// "yyyy-MM-dd HH:mm:ss".
    std::string toString() const;
    /// Parses "yyyy-MM-dd HH:mm:ss"; false when malformed.
    static bool parse(const std::string& text, LocalDateTime& out);
    /// Seconds since 1970-01-01 00:00:00 of the same calendar (no time zone).
    std::int64_t toSeconds() const;
    static LocalDateTime fromSeconds(std::int64_t seconds);
};

class Device {
public:
    virtual ~Device() = default;
    /// Folder for cached files (created on demand).
    virtual std::filesystem::path cacheFolder() = 0;
    /// Opens an address with the system. Only http, https and the schemes in `allowedSchemes`
    /// open; anything else is refused. Returns false (and logs) when refused or unhandled.
    virtual bool openUrl(const std::string& url, const std::vector<std::string>& allowedSchemes = {}) = 0;
    /// Acceleration in g along the device axes (x right, y up, z towards the viewer).
    virtual Vec3 acceleration() = 0;
    /// Why tilt steering cannot work here (a short upper-case text for a label, e.g. no motion
    /// sensor); empty when the acceleration follows the device.
    virtual std::string tiltUnavailable() const { return {}; }
    /// Horizontal pointer movement this frame, in the axis units of a mouse.
    virtual float pointerAxisX() = 0;
    /// Random integer in [minInclusive, maxExclusive).
    virtual int randomRange(int minInclusive, int maxExclusive) = 0;
    /// Random float in [minInclusive, maxInclusive].
    virtual float randomRange(float minInclusive, float maxInclusive) = 0;
    virtual LocalDateTime now() = 0;
    virtual glm::ivec2 screenSize() = 0;
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;
    /// Called once per frame by the host with the frame's real seconds.
    virtual void advance(double seconds) { (void)seconds; }
};

/// Scheme of an address ("https" of "https://a/b"), lower-cased; "" when it has none.
std::string urlScheme(const std::string& url);

/// The device of a desktop run: system clock, xdg-open, keyboard tilt, a seeded generator.
class SystemDevice : public Device {
public:
    explicit SystemDevice(std::uint32_t seed = std::random_device{}());
    std::filesystem::path cacheFolder() override;
    bool openUrl(const std::string& url, const std::vector<std::string>& allowedSchemes = {}) override;
    Vec3 acceleration() override { return tilt; }
    std::string tiltUnavailable() const override { return tiltOff; }
    float pointerAxisX() override { return pointerX; }
    int randomRange(int minInclusive, int maxExclusive) override;
    float randomRange(float minInclusive, float maxInclusive) override;
    LocalDateTime now() override;
    glm::ivec2 screenSize() override { return screen; }
    void quit() override { quit_ = true; }
    bool quitRequested() const override { return quit_; }

    Vec3 tilt{0, -1, 0};
    std::string tiltOff;  // set by a host whose tilt comes from sensors that may be missing
    float pointerX = 0;
    glm::ivec2 screen{1280, 720};
    std::filesystem::path cacheDir;  // empty: $XDG_CACHE_HOME/roadvane, else ~/.cache/roadvane
    std::filesystem::path fallbackCacheDir;  // without a home folder (the data folder's, say)

protected:
    std::mt19937 rng_;
    bool quit_ = false;
};

/// The device of tests and the harness: a clock that starts at a set time and advances with the
/// frames, links recorded instead of opened, tilt and pointer set from outside.
class SimDevice : public SystemDevice {
public:
    explicit SimDevice(std::uint32_t seed = 1, LocalDateTime start = {2026, 1, 1, 12, 0, 0});
    ~SimDevice() override;
    /// cacheDir when set, else a private folder of this device, removed with it.
    std::filesystem::path cacheFolder() override;
    bool openUrl(const std::string& url, const std::vector<std::string>& allowedSchemes = {}) override;
    LocalDateTime now() override;
    void advance(double seconds) override { elapsed_ += seconds; }
    void setNow(const LocalDateTime& t) { start_ = t; elapsed_ = 0; }
    /// Links opened since the last call.
    std::vector<std::string> takeOpened();
    std::vector<std::string> opened;  // every link opened
    /// The one folder the harness writes screenshots into; empty: the working folder.
    std::filesystem::path screenshotDir;

private:
    LocalDateTime start_;
    double elapsed_ = 0;
    std::size_t openedRead_ = 0;
    std::filesystem::path ownCache_;
};

} // namespace rv
