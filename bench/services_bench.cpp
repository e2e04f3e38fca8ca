// The promotion page scan on a page of realistic size, against one plain search over the same
// text (the floor any scan has to pay), on hostile pages up to the body cap, and the switch-body
// parser against std::from_chars.
#include "game/services/PromoPage.h"
#include "game/services/SwitchBody.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <string>

namespace {

// ~64 KiB of markup with gifs and empty sources before the usable picture near the end.
std::string makePage() {
    std::string page = "<html><head><title>More games</title></head><body>";
    while (page.size() < 60 * 1024) {
        page += "<div class='row'><a href=\"https://store.example/app?id=123\"><img src=\"spacer.gif\" alt=''></a>";
        page += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p><img src=\"\"></div>\n";
    }
    page += "<a href=\"https://store.example/promo\"><img src=\"banner_480x320.jpg\"></a></body></html>";
    return page;
}

const std::string& page() {
    static const std::string p = makePage();
    return p;
}

void BM_PlainSearch(benchmark::State& state) {
    const std::string_view text = page();
    for (auto _ : state) benchmark::DoNotOptimize(text.find("banner_480x320.jpg"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PlainSearch);

void BM_PageScan(benchmark::State& state) {
    const std::string base = "https://www.pelmint.example/pubgames/and/0026102/0026102Small.html";
    for (auto _ : state) benchmark::DoNotOptimize(rv::game::scanPromotionPage(page(), base));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page().size()));
}
BENCHMARK(BM_PageScan);

// A hostile page of "<img s" repeated (every tag without a source), from 120 KB to the 8 MB
// body cap: the cost must grow with the size, no faster.
void BM_HostilePageScan(benchmark::State& state) {
    const std::string base = "https://www.pelmint.example/pubgames/and/0026102/0026102Small.html";
    std::string hostile;
    while (hostile.size() < static_cast<std::size_t>(state.range(0)) * 1024) hostile += "<img s";
    for (auto _ : state) benchmark::DoNotOptimize(rv::game::scanPromotionPage(hostile, base));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * hostile.size()));
}
BENCHMARK(BM_HostilePageScan)->Arg(120)->Arg(480)->Arg(8192)->Unit(benchmark::kMillisecond);

void BM_FromChars(benchmark::State& state) {
    const std::string body = "2";
    for (auto _ : state) {
        int v = 0;
        benchmark::DoNotOptimize(std::from_chars(body.data(), body.data() + body.size(), v));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_FromChars);

void BM_SwitchBody(benchmark::State& state) {
    const std::string body = " 2\r\n";
    for (auto _ : state) benchmark::DoNotOptimize(rv::game::parseSwitchBody(body));
}
BENCHMARK(BM_SwitchBody);

} // namespace

BENCHMARK_MAIN();
