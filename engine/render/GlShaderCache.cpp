/*
 * Builds GL shader programs from asset files and keeps them by key, so that each combination of
 * shader, variant and defines is compiled at most once between clears. A request that misses the
 * cache reads both stage files, expands their includes, puts the version header and the defines in
 * front, then compiles and links. Failures are remembered like successes, which keeps a broken
 * shader from being rebuilt and reported on every draw. Building, looking up uniforms and clearing
 * all call GL, so they need the context to be current.
 */
#define GL_GLEXT_PROTOTYPES
#include "engine/render/GlShaderCache.h"

#include "engine/core/AssetPath.h"
#include "engine/core/AssetProblems.h"
#include "engine/core/Log.h"
#include "engine/render/GlslVersion.h"

#include <GL/glcorearb.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace rv {

namespace {

// The casts matter: the character tests are undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
bool isIdentifier(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string readFile(const std::string& relative, std::string* error) {
    auto path = resolveAssetPath("shaders/" + relative, error);
    if (path.empty()) return {};
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path.string();
        return {};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns 0 on failure, which GL never uses as a shader name, after deleting the failed shader
// object.
unsigned compile(GLenum stage, const std::string& source, std::string* error) {
    unsigned s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[2048];
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        if (error) *error = info;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

int GlProgram::location(std::string_view name) {
    // The lookup takes the view directly, so a repeated query builds no string.
    if (auto it = locations_.find(name); it != locations_.end()) return it->second;
    std::string key(name);
    int loc = glGetUniformLocation(id_, key.c_str());
    // "Name12" also finds element 12 of a uniform array "Name[]".
    const auto digits = key.find_last_not_of("0123456789");
    // For "Name12" the last non-digit is at index 3, so the second query asks for "Name[12]". A
    // name without trailing digits, or made only of digits, skips it.
    if (loc < 0 && digits != std::string::npos && digits + 1 < key.size()) {
        const std::string element = key.substr(0, digits + 1) + "[" + key.substr(digits + 1) + "]";
        loc = glGetUniformLocation(id_, element.c_str());
    }
    // A result of -1 is stored too, so a missing uniform costs its GL queries only once.
    locations_.emplace(std::move(key), loc);
    return loc;
}

GlShaderCache::~GlShaderCache() = default;  // the backend clears while its context is current

// Includes go one level deep: the included text is appended without being scanned for further
// includes. An empty file counts as a failure.
std::string GlShaderCache::loadSource(const std::string& file, std::string* error) {
    std::string text = readFile(file, error);
    if (text.empty()) return {};
    std::string out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, 8, "#include") == 0) {
            const auto open = line.find('"'), close = line.rfind('"');
            // A line with a single quote mark gives equal positions and is refused here, as is one
            // with none.
            if (open == std::string::npos || close <= open) {
                if (error) *error = file + ": bad #include line";
                return {};
            }
            std::string inner = readFile(line.substr(open + 1, close - open - 1), error);
            if (inner.empty()) return {};
            out += inner;
            // Keeps the next line apart when the included file does not end in a newline.
            out += '\n';
            continue;
        }
        out += line;
        out += '\n';
    }
    return out;
}

GlProgram* GlShaderCache::get(const std::string& shader, const std::string& variantKey,
                              const std::vector<std::string>& keywords, const std::vector<std::string>& defines) {
    // One lookup per draw: the key is built in a reused buffer.
    std::string& key = keyBuffer_;
    // The keywords themselves are not part of the key, so variantKey has to differ whenever they
    // do.
    key.assign(shader).append(1, '|').append(variantKey);
    for (auto& d : defines) key.append(1, '|').append(d);
    if (auto it = programs_.find(key); it != programs_.end()) return it->second.get();

    // Inserts a null entry before building; every failure return below leaves it null, and later
    // calls get that null from the lookup above.
    auto& slot = programs_[key];
    std::string header = kGlslHeader;
    for (auto* list : {&keywords, &defines})
        for (auto& k : *list) {
            if (isIdentifier(k)) header += "#define " + k + "\n";
            else log("Shader '" + shader + "': keyword '" + k + "' is not a name; left out");
        }
    std::string error;
    std::string vs = loadSource(shader + ".vert", &error);
    // Skipped when the vertex source failed, so that error still holds the first reason.
    std::string fs = vs.empty() ? std::string() : loadSource(shader + ".frag", &error);
    // A shader that cannot be used draws its objects with the fallback (or not at all): the
    // player hears of it, as of a missing picture.
    if (vs.empty() || fs.empty()) {
        log("Shader '" + shader + "': " + error);
        AssetProblems::report("shaders/" + shader, error);
        return nullptr;
    }
    // The #line directive makes compiler messages count from the shader text instead of from the
    // header and defines.
    unsigned v = compile(GL_VERTEX_SHADER, header + "#line 1\n" + vs, &error);
    unsigned f = v ? compile(GL_FRAGMENT_SHADER, header + "#line 1\n" + fs, &error) : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        log("Shader '" + shader + "' [" + variantKey + "] does not compile: " + error);
        AssetProblems::report("shaders/" + shader, "does not compile: " + firstLine(error));
        return nullptr;
    }
    unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048];
        glGetProgramInfoLog(p, sizeof info, nullptr, info);
        log("Shader '" + shader + "' [" + variantKey + "] does not link: " + info);
        AssetProblems::report("shaders/" + shader, "does not link: " + firstLine(info));
        glDeleteProgram(p);
        return nullptr;
    }
    slot = std::make_unique<GlProgram>(p);
    return slot.get();
}

// GlProgram does not delete its GL object itself, so dropping the map alone would leak it.
// Pointers handed out by get() dangle afterwards, and failed shaders are tried again.
void GlShaderCache::clear() {
    for (auto& [k, p] : programs_)
        if (p) glDeleteProgram(p->id());
    programs_.clear();
}

} // namespace rv
