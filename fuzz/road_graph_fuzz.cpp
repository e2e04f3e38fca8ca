// Road graphs are files of the assets: any bytes give a graph or a reason, never a crash; a
// graph that loads answers the questions its readers ask of it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/world/RoadGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto graph = rv::game::RoadGraph::parse(text, &error);
    if (!graph) {
        if (error.empty()) std::abort();
        return 0;
    }
    (void)graph->totalLength();
    (void)graph->nearest({0, 0, 0});
    if (graph->nodes().size() >= 2)
        (void)graph->shortestPath(graph->nodes().front().position, graph->nodes().back().position);
    return 0;
}
