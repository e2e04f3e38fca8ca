// Harness commands of the online services: `web` (canned answers of the network stand-in and
// the addresses asked for), `ads` (the local ad network) and `events` (analytics events).
#include "engine/core/Engine.h"
#include "engine/net/FakeTransport.h"
#include "engine/render/ImageCodec.h"
#include "game/platform/AdSdk.h"
#include "game/platform/AnalyticsSdk.h"
#include "harness/HarnessCommands.h"
#include "game/platform/LocalAdNetwork.h"
#include "game/platform/WebService.h"

#include <nlohmann/json.hpp>

namespace rv::game {
namespace {

using nlohmann::json;

std::string decodeBase64(const std::string& in) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        // Both the standard (+ /) and the URL (- _) alphabets are accepted, even mixed in one
        // text.
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    std::string out;
    // acc gathers six bits per character and bits counts those not yet written out. For "TW", 19
    // and 22 give acc 1238 with 12 bits; shifting right by 4 yields 77, 'M', and 4 bits wait for
    // the next character.
    int bits = 0, acc = 0;
    for (char c : in) {
        // Padding and line breaks add no bits, so a text with its '=' left off decodes the same.
        if (c == '=' || c == '\n' || c == '\r' || c == ' ') continue;
        const int v = value(c);
        if (v < 0) throw HarnessError("\"bodyBase64\" holds a character that is not base64");
        acc = (acc << 6) | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    // Fewer than 8 leftover bits are dropped: "TQ==" gives one byte, 'M', and its last 4 bits go
    // unused.
    return out;
}

// A plain picture made on the spot: {"width":480,"height":320,"format":"jpeg"|"png"}.
std::string makePicture(const json& shape) {
    if (!shape.is_object()) throw HarnessError("\"picture\" is an object {width, height, format}");
    const int w = shape.value("width", 480), h = shape.value("height", 320);
    // The limit is on the area, not on each side: 8192 by 2048 is exactly 4096 * 4096 and passes.
    // The product is taken as long long because two large ints could overflow before the
    // comparison.
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > 4096LL * 4096) throw HarnessError("\"picture\" size out of range");
    // Four bytes per pixel, red, green, blue, alpha: 480 by 320 needs 614400 bytes. The fill loop
    // below relies on this to step by 4.
    Image img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = 200;
        img.rgba[i + 1] = 60;
        img.rgba[i + 2] = 30;
        img.rgba[i + 3] = 255;
    }
    const std::string format = shape.value("format", "jpeg");
    std::vector<std::uint8_t> bytes;
    if (format == "jpeg") bytes = encodeJpeg(img);
    else if (format == "png") bytes = encodePng(img);
    else throw HarnessError("\"picture\".format is \"jpeg\" or \"png\"");
    // The string only carries raw bytes; building it from a range keeps zero bytes that a C string
    // would end at.
    return std::string(bytes.begin(), bytes.end());
}

// Starts from a default FakeAnswer and overwrites just the members the JSON has. The transport is
// touched on the last line, so an answer that fails a check is not registered at all.
void addAnswer(FakeTransport& fake, const json& a) {
    if (!a.is_object() || !a.contains("url") || !a["url"].is_string())
        throw HarnessError("a web answer is an object with a string \"url\"");
    FakeAnswer answer;
    if (a.contains("body")) {
        if (!a["body"].is_string()) throw HarnessError("\"body\" is a string");
        answer.body = a["body"].get<std::string>();
    }
    // The body sources overwrite one another in this order: `picture` wins over `bodyBase64`,
    // which wins over `body`.
    if (a.contains("bodyBase64")) answer.body = decodeBase64(a["bodyBase64"].get<std::string>());
    if (a.contains("picture")) answer.body = makePicture(a["picture"]);
    if (a.contains("status")) {
        if (!a["status"].is_number_integer()) throw HarnessError("\"status\" is an integer");
        answer.status = a["status"].get<int>();
    }
    if (a.contains("error")) {
        if (!a["error"].is_string() || a["error"].get<std::string>().empty())
            throw HarnessError("\"error\" is a non-empty string");
        answer.error = a["error"].get<std::string>();
    }
    if (a.contains("delay")) {
        if (!a["delay"].is_number_integer() || a["delay"].get<int>() < 0)
            throw HarnessError("\"delay\" is a number of frames (0 or more)");
        answer.delayFrames = a["delay"].get<int>();
    }
    fake.setAnswer(a["url"].get<std::string>(), std::move(answer));
}

// Needs a web client that runs on the canned transport; with a null fake() there is nothing to
// drive and the command fails.
json web(const json& cmd) {
    FakeTransport* fake = webClient().fake();
    if (!fake) throw HarnessError("the web client is on the real network; `web` drives the canned one only");
    // Clearing and removing come before adding, so one command can drop old answers and put in new
    // ones without losing the new.
    if (cmd.value("clear", false)) fake->clearAnswers();
    if (cmd.contains("remove")) {
        if (!cmd["remove"].is_array()) throw HarnessError("\"remove\" is an array of addresses");
        for (auto& u : cmd["remove"]) fake->removeAnswer(u.get<std::string>());
    }
    // The command object itself serves as an answer when it has a `url`, the short form for a
    // single one; `answers` may add more in the same command.
    if (cmd.contains("url")) addAnswer(*fake, cmd);
    if (cmd.contains("answers")) {
        if (!cmd["answers"].is_array()) throw HarnessError("\"answers\" is an array of answers");
        for (auto& a : cmd["answers"]) addAnswer(*fake, a);
    }
    json requested = json::array();
    for (auto& u : fake->takeRequested()) requested.push_back(u);
    return {{"requested", requested}};
}

// A value that is not a string becomes "", which matches no kind and ends in the same error as an
// unknown name.
int kindOf(const json& v, const char* member) {
    const std::string k = v.is_string() ? v.get<std::string>() : "";
    if (k == "interstitial") return adkind::Interstitial;
    if (k == "rewarded") return adkind::RewardedVideo;
    throw HarnessError(std::string("\"") + member + "\" is \"interstitial\" or \"rewarded\"");
}

// Maps "loads" to true and "fails" to false; like kindOf, it treats a non-string as an unknown
// word.
bool outcomeOf(const json& v) {
    const std::string o = v.is_string() ? v.get<std::string>() : "";
    if (o == "loads") return true;
    if (o == "fails") return false;
    throw HarnessError("a load outcome is \"loads\" or \"fails\"");
}

double secondsOf(const json& v, const char* member) {
    if (!v.is_number() || v.get<double>() < 0) throw HarnessError(std::string("\"") + member + "\" is seconds (0 or more)");
    return v.get<double>();
}

json ads(const json& cmd) {
    // The cast gives null when another SDK is installed, since these controls exist on the local
    // network class.
    auto* net = dynamic_cast<LocalAdNetwork*>(&adSdk());
    if (!net) throw HarnessError("the installed ad SDK is not the local ad network");
    // A reference, so the assignments below change the network's own settings rather than a copy.
    AdNetworkConfig& cfg = net->config();
    if (cmd.contains("loadDelay")) cfg.loadDelaySeconds = secondsOf(cmd["loadDelay"], "loadDelay");
    if (cmd.contains("videoSeconds")) cfg.videoSeconds = secondsOf(cmd["videoSeconds"], "videoSeconds");
    if (cmd.contains("defaults")) {
        const json& d = cmd["defaults"];
        if (!d.is_object()) throw HarnessError("\"defaults\" is {\"interstitial\":…, \"rewarded\":…}");
        if (d.contains("interstitial")) cfg.interstitialLoads = outcomeOf(d["interstitial"]);
        if (d.contains("rewarded")) cfg.rewardedLoads = outcomeOf(d["rewarded"]);
    }
    for (const char* member : {"interstitial", "rewarded"}) {
        if (!cmd.contains(member)) continue;
        // The member name itself goes through kindOf, which keeps the mapping from names to ad
        // kinds in one place.
        const int kind = kindOf(json(member), member);
        const json& v = cmd[member];
        if (v.is_array()) {
            // Outcomes are queued in array order: ["fails", "loads"] queues a failure and then a
            // success.
            for (auto& o : v) net->queueLoadOutcome(kind, outcomeOf(o));
        } else {
            net->queueLoadOutcome(kind, outcomeOf(v));
        }
    }
    if (cmd.contains("showFails")) net->failNextShow(kindOf(cmd["showFails"], "showFails"));
    // The && calls expire() just when the member is present; its false result then means there was
    // nothing to expire.
    if (cmd.contains("expire") && !net->expire(kindOf(cmd["expire"], "expire")))
        throw HarnessError("no loaded ad of that kind to expire");
    // Clicking comes before ending, so one command can click the shown ad and then close it.
    if (cmd.value("click", false) && !net->clickShown()) throw HarnessError("no ad on screen to click");
    if (cmd.contains("end")) {
        const std::string how = cmd["end"].is_string() ? cmd["end"].get<std::string>() : "";
        if (how != "closed" && how != "watched") throw HarnessError("\"end\" is \"closed\" or \"watched\"");
        if (!net->endShown(how == "watched")) throw HarnessError("no ad on screen to end");
    }
    auto st = net->status(true);
    // Loaded is tested first and wins if both flags are set.
    auto state = [](bool loaded, bool loading) { return loaded ? "loaded" : loading ? "loading" : "none"; };
    json requests = json::array();
    for (auto& r : st.requests) requests.push_back(r);
    return {{"initialized", st.initialized},
            {"appKey", st.appKey},
            {"interstitial", state(st.interstitialLoaded, st.interstitialLoading)},
            {"rewarded", state(st.rewardedLoaded, st.rewardedLoading)},
            {"showing", st.showing == adkind::Interstitial    ? json("interstitial")
                        : st.showing == adkind::RewardedVideo ? json("rewarded")
                                                              : json(nullptr)},
            {"videoRemaining", st.videoRemaining},
            {"requests", requests}};
}

// With any other analytics object the answer is an empty array, not an error as in `ads`.
json events(const json&) {
    json out = json::array();
    if (auto* mem = dynamic_cast<MemoryAnalytics*>(&analytics()))
        for (auto& e : mem->take()) out.push_back(e);
    return out;
}

// Registration runs while static objects are initialized, as a side effect of this constant. The
// && chain stops at the first false, leaving the later commands unregistered.
[[maybe_unused]] const bool registered =
    registerHarnessCommand("web", web) && registerHarnessCommand("ads", ads) && registerHarnessCommand("events", events);

} // namespace
} // namespace rv::game
