// Compares the screenshots a scenario drew with the reference pictures kept in the repository.
//   compare_pictures REFERENCES_DIR SHOTS_DIR [--redraw]
// REFERENCES_DIR/regions.json names each picture and the regions checked in it; the references
// are the shots scaled down by "scale" (box filter), which keeps them small and evens out
// single-pixel noise. Each region states its own tolerance: the mean difference per channel
// (0..255) and the share of pixels whose largest channel difference is over "threshold". A
// mismatch writes the scaled shot and a difference picture beside the shots and names them.
// --redraw writes the references from the shots instead (on purpose, after a change of look).
#include "engine/render/ImageCodec.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Gives nullopt both for a file that can't be opened and for one that can't be decoded. Only the
// second prints a reason here; the caller reports the picture as missing in either case.
std::optional<rv::Image> readPicture(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto image = rv::decodeImage(bytes, &error);
    if (!image) std::cerr << file.string() << ": " << error << "\n";
    return image;
}

bool writePicture(const fs::path& file, const rv::Image& image) {
    const auto bytes = rv::encodePng(image);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // An empty encoding counts as a failure too, since writing zero bytes would leave the stream
    // in a good state.
    return !bytes.empty() && bool(out);
}

/// The picture scaled down by a whole factor, each pixel the mean of its square.
rv::Image scaledDown(const rv::Image& in, int scale) {
    // Whole division drops the columns and rows left over at the right and bottom: at scale 4, a
    // width of 1283 gives 320 and the last 3 columns are not read. The scale must be at least 1.
    rv::Image out;
    out.width = in.width / scale;
    out.height = in.height / scale;
    out.rgba.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        sum += in.rgba[(static_cast<std::size_t>(y * scale + dy) * static_cast<std::size_t>(in.width) +
                                        static_cast<std::size_t>(x * scale + dx)) * 4 + static_cast<std::size_t>(c)];
                // Adding half the divisor rounds to the nearest value instead of down. At scale 4,
                // a sum of 40 is a mean of 2.5, and (40 + 8) / 16 gives 3.
                out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)) * 4 +
                         static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum + scale * scale / 2) / (scale * scale));
            }
    return out;
}

// The box is in pixels of the scaled picture, not of the shot. share is a fraction, so the default
// 0.005 allows half a percent of the pixels; these defaults hold for whatever regions.json leaves
// out.
struct Region {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    double mean = 1.0, share = 0.005;
    int threshold = 16;
};

// In the same units as the limits of Region, so the two compare directly.
struct Difference {
    double mean = 0, share = 0;
};

// Both pictures must have the same size, as one index, computed from a's width, serves both; main
// checks this first. The two measures catch different things: if one pixel in 100 is off by 30 in
// each channel, the mean is only 90 / 300 = 0.3, but the share is 0.01, over the default limit.
Difference measure(const rv::Image& a, const rv::Image& b, const Region& r) {
    Difference d;
    long long sum = 0, over = 0, pixels = 0;
    // The box is cut to the picture, so a region reaching past the edge is measured on the part
    // inside.
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, a.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, a.width); ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)) * 4;
            int largest = 0;
            // Three channels only: alpha is not compared.
            for (int c = 0; c < 3; ++c) {
                const int diff = std::abs(int(a.rgba[i + static_cast<std::size_t>(c)]) - int(b.rgba[i + static_cast<std::size_t>(c)]));
                sum += diff;
                largest = std::max(largest, diff);
            }
            // Adds 1 when the test is true. A difference equal to the threshold does not count.
            over += largest > r.threshold;
            ++pixels;
        }
    // Without a pixel inside the picture both values stay 0, which avoids dividing by zero.
    if (pixels > 0) {
        d.mean = double(sum) / double(pixels * 3);
        d.share = double(over) / double(pixels);
    }
    return d;
}

/// The difference, four times as strong, on a dimmed copy of the reference; regions outlined.
rv::Image differencePicture(const rv::Image& ref, const rv::Image& shot, const std::vector<Region>& regions) {
    // Starts from a copy to take over the size; the loop below then overwrites every pixel. As in
    // measure, ref and shot must be equally large.
    rv::Image out = ref;
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        int largest = 0;
        for (std::size_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(ref.rgba[i + c]) - int(shot.rgba[i + c])));
        // Dividing the sum of three channels by 12 is their mean at a quarter strength: white,
        // 765, becomes 63. That leaves room for the difference to stand out.
        const std::uint8_t grey = static_cast<std::uint8_t>((ref.rgba[i] + ref.rgba[i + 1] + ref.rgba[i + 2]) / 12);
        // Only red gets the difference, so changed places show red on grey. A difference of 20
        // adds 80, and the sum is capped at 255 so that it can't wrap round to a dark value.
        out.rgba[i] = static_cast<std::uint8_t>(std::min(255, grey + largest * 4));
        out.rgba[i + 1] = grey;
        out.rgba[i + 2] = grey;
        out.rgba[i + 3] = 255;
    }
    for (const Region& r : regions) {
        auto dot = [&](int x, int y) {
            // Outlines may run past the picture, so each point is checked before it is written.
            if (x < 0 || y < 0 || x >= out.width || y >= out.height) return;
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)) * 4;
            out.rgba[i] = 0, out.rgba[i + 1] = 200, out.rgba[i + 2] = 255;
        };
        for (int x = r.x; x < r.x + r.w; ++x) dot(x, r.y), dot(x, r.y + r.h - 1);
        for (int y = r.y; y < r.y + r.h; ++y) dot(r.x, y), dot(r.x + r.w - 1, y);
    }
    return out;
}

} // namespace

// Exits with 0 when all went well, 1 when at least one picture failed, and 2 when the arguments or
// regions.json could not be used.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: compare_pictures REFERENCES_DIR SHOTS_DIR [--redraw]\n";
        return 2;
    }
    const fs::path refs = argv[1], shots = argv[2];
    const bool redraw = argc > 3 && std::string(argv[3]) == "--redraw";
    json table;
    // A missing file also ends up in the catch, because parsing an empty stream throws.
    try {
        std::ifstream in(refs / "regions.json");
        table = json::parse(in);
    } catch (const std::exception& e) {
        std::cerr << (refs / "regions.json").string() << ": " << e.what() << "\n";
        return 2;
    }
    // The references were stored at this scale. Changing it calls for a redraw, or the size check
    // below refuses the pictures.
    const int scale = table.value("scale", 4);
    int failures = 0;
    // A failed picture is counted and the loop goes on, so one run names all of them.
    for (const auto& [name, entry] : table.at("pictures").items()) {
        auto shot = readPicture(shots / name);
        if (!shot) {
            std::cerr << name << ": not drawn (no " << (shots / name).string() << ")\n";
            ++failures;
            continue;
        }
        const rv::Image small = scaledDown(*shot, scale);
        const fs::path refFile = refs / name;
        // The scaled shot becomes the reference as it is; regions and tolerances play no part in a
        // redraw.
        if (redraw) {
            if (!writePicture(refFile, small)) {
                std::cerr << refFile.string() << ": cannot write\n";
                ++failures;
            } else {
                std::cout << "redrawn " << refFile.string() << " (" << small.width << "x" << small.height << ")\n";
            }
            continue;
        }
        auto ref = readPicture(refFile);
        if (!ref) {
            std::cerr << name << ": no reference " << refFile.string() << " (draw it with tools/redraw-references.sh)\n";
            ++failures;
            continue;
        }
        // measure and differencePicture index both pictures alike, so different sizes must stop
        // here.
        if (ref->width != small.width || ref->height != small.height) {
            std::cerr << name << ": the shot is " << small.width << "x" << small.height << " scaled, the reference "
                      << ref->width << "x" << ref->height << "\n";
            ++failures;
            continue;
        }
        std::vector<Region> regions;
        for (const auto& r : entry.at("regions")) {
            Region g;
            g.name = r.value("name", "whole");
            // The box is x, y, width, height; without one the region covers the whole scaled
            // picture.
            const auto box = r.value("box", std::vector<int>{0, 0, small.width, small.height});
            if (box.size() == 4) g.x = box[0], g.y = box[1], g.w = box[2], g.h = box[3];
            // Passing the field's current value as the fallback keeps the default of Region when
            // the key is absent.
            g.mean = r.value("mean", g.mean);
            g.share = r.value("share", g.share);
            g.threshold = r.value("threshold", g.threshold);
            regions.push_back(g);
        }
        bool same = true;
        for (const Region& g : regions) {
            const Difference d = measure(*ref, small, g);
            // Both limits must hold, and a value exactly at its limit still passes. The other
            // regions are measured even after one fails, so each prints its own numbers.
            if (d.mean <= g.mean && d.share <= g.share) continue;
            same = false;
            std::fprintf(stderr, "%s, %s: mean difference %.2f (allowed %.2f), %.2f %% of pixels over %d (allowed %.2f %%)\n",
                         name.c_str(), g.name.c_str(), d.mean, g.mean, d.share * 100, g.threshold, g.share * 100);
        }
        if (!same) {
            ++failures;
            // The stem drops the extension: "menu.png" leads to "menu.scaled.png" and
            // "menu.diff.png" in the shots folder.
            const fs::path stem = shots / fs::path(name).stem();
            writePicture(stem.string() + ".scaled.png", small);
            writePicture(stem.string() + ".diff.png", differencePicture(*ref, small, regions));
            std::cerr << "  see " << stem.string() << ".scaled.png and " << stem.string()
                      << ".diff.png; after a change of look made on purpose, redraw with tools/redraw-references.sh\n";
        }
    }
    if (failures == 0) std::cout << (redraw ? "references redrawn\n" : "all pictures match their references\n");
    return failures == 0 ? 0 : 1;
}
