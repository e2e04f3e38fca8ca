#pragma once
// Shader programs of the GL backend: assets/shaders/<name>.vert and .frag, with `#include
// "file"` lines expanded from the same folder, compiled once per keyword set (each keyword a
// #define). A program that fails to build is reported once and skipped from then on.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rv {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class GlProgram {
public:
    explicit GlProgram(unsigned id) : id_(id) {}
    unsigned id() const { return id_; }
    /// Uniform location by name, -1 when the program has none (looked up once per name). A
    /// name ending in a number N also finds element N of an array of the name before it.
    int location(std::string_view name);
    /// Which camera's uniforms the program holds (the backend sets them once per camera).
    std::uint64_t cameraSerial = 0;

private:
    unsigned id_;
    std::unordered_map<std::string, int, StringHash, std::equal_to<>> locations_;
};

class GlShaderCache {
public:
    ~GlShaderCache();
    /// The program of `shader` with these keywords (plus the given internal defines), or nullptr.
    GlProgram* get(const std::string& shader, const std::string& variantKey, const std::vector<std::string>& keywords,
                   const std::vector<std::string>& defines = {});
    /// Deletes every program; the context must be current.
    void clear();

    /// Reads a shader source with its includes expanded; empty (and `error`) on failure.
    static std::string loadSource(const std::string& file, std::string* error);

private:
    std::unordered_map<std::string, std::unique_ptr<GlProgram>> programs_;  // null entry: failed
    std::string keyBuffer_;
};

} // namespace rv
