#pragma once
// The analytics service as the game sees it: enable collection, log an event by name, and the
// standard app-open event. Scripts log through analytics(); the engine's AnalyticsSdk slot holds
// the sink (a launch with a store on disk puts a FileAnalytics there, a test its own double).
#include <string>
#include <vector>

namespace rv::game {

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    virtual void setCollectionEnabled(bool on) = 0;
    virtual void logEvent(const std::string& name) = 0;
    /// The standard app-open event.
    virtual void logAppOpen() = 0;
};

/// Keeps events in memory (tests, and the default until a program installs another sink).
class MemoryAnalytics : public AnalyticsSdk {
public:
    void setCollectionEnabled(bool on) override { collectionEnabled = on; }
    void logEvent(const std::string& name) override { events.push_back(name); }
    void logAppOpen() override { events.push_back("app_open"); }
    /// Events logged since the last call.
    std::vector<std::string> take();

    bool collectionEnabled = false;
    std::vector<std::string> events;

private:
    std::size_t read_ = 0;
};

/// The current engine's analytics sink (a MemoryAnalytics unless another is in its slot).
AnalyticsSdk& analytics();

} // namespace rv::game
