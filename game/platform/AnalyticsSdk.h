#pragma once
// The analytics service as the game sees it: enable collection, log an event by name, and the
// standard app-open event. Scripts log through analytics(); the program installs the sink.
#include <memory>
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

/// The installed analytics sink (a MemoryAnalytics until setAnalytics is called).
AnalyticsSdk& analytics();
void setAnalytics(std::shared_ptr<AnalyticsSdk> sdk);

} // namespace rv::game
