/*
 * Resolves address references by cutting both texts into parts, choosing each part from the
 * reference or the base, and joining the result again. Control characters and a base without a
 * scheme are refused before any cutting. A relative path is first joined to the base's folder by
 * merge and then cleaned of "." and ".." steps by removeDotSegments.
 */
#include "game/services/UriReference.h"

namespace rv::game {
namespace {

// The views point into the text given to split, so that text must outlive the Parts. The has flags
// tell an empty part from an absent one: "a?" has a query, "a" has none.
struct Parts {
    std::string_view scheme;
    bool hasAuthority = false;
    std::string_view authority;
    std::string_view path;
    bool hasQuery = false;
    std::string_view query;
    bool hasFragment = false;
    std::string_view fragment;
};

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool hasControl(std::string_view s) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and so as
    // control characters.
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// Length of the scheme at the start of s (before its ':'), 0 when there is none.
std::size_t schemeLength(std::string_view s) {
    if (s.empty() || !isAlpha(s[0])) return 0;
    // The scan must end on ':' to count: "a/b:c" stops at '/' and has no scheme.
    std::size_t i = 1;
    while (i < s.size() && (isAlpha(s[i]) || isDigit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
    return (i < s.size() && s[i] == ':') ? i : 0;
}

// The split of RFC 3986 appendix B.
Parts split(std::string_view s) {
    Parts p;
    if (std::size_t n = schemeLength(s)) {
        p.scheme = s.substr(0, n);
        s.remove_prefix(n + 1);
    }
    // The fragment is cut before the query, since a '?' after '#' belongs to the fragment: "p#f?x"
    // has the fragment "f?x" and no query.
    if (auto hash = s.find('#'); hash != std::string_view::npos) {
        p.hasFragment = true;
        p.fragment = s.substr(hash + 1);
        s = s.substr(0, hash);
    }
    if (auto q = s.find('?'); q != std::string_view::npos) {
        p.hasQuery = true;
        p.query = s.substr(q + 1);
        s = s.substr(0, q);
    }
    if (s.substr(0, 2) == "//") {
        s.remove_prefix(2);
        // Query and fragment are already gone, so only a '/' can end the authority; with none, the
        // path is empty.
        auto end = s.find('/');
        p.hasAuthority = true;
        p.authority = s.substr(0, end);
        s = end == std::string_view::npos ? std::string_view() : s.substr(end);
    }
    p.path = s;
    return p;
}

// RFC 3986 5.2.4.
std::string removeDotSegments(std::string_view in) {
    // Whole segments move from in to out, and ".." takes the last one back. For "/a/b/../c", out
    // grows to "/a/b", "/../c" cuts it to "/a" and leaves "/c", and the result is "/a/c".
    std::string out;
    while (!in.empty()) {
        if (in.substr(0, 3) == "../") {
            in.remove_prefix(3);
        } else if (in.substr(0, 2) == "./") {
            in.remove_prefix(2);
        } else if (in.substr(0, 3) == "/./") {
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.substr(0, 4) == "/../" || in == "/..") {
            in = in.size() == 3 ? std::string_view("/") : in.substr(3);
            // With nothing left to take back, out just stays empty, so "/../x" gives "/x".
            auto slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            std::size_t next = in.find('/', in[0] == '/' ? 1 : 0);
            if (next == std::string_view::npos) next = in.size();
            out.append(in.substr(0, next));
            in.remove_prefix(next);
        }
    }
    return out;
}

// RFC 3986 5.2.3.
std::string merge(const Parts& base, std::string_view refPath) {
    if (base.hasAuthority && base.path.empty()) return "/" + std::string(refPath);
    auto slash = base.path.rfind('/');
    if (slash == std::string_view::npos) return std::string(refPath);
    return std::string(base.path.substr(0, slash + 1)) + std::string(refPath);
}

} // namespace

bool isAbsoluteUri(std::string_view ref) { return schemeLength(ref) > 0 && !hasControl(ref); }

std::optional<std::string> resolveUri(std::string_view baseText, std::string_view refText) {
    if (!isAbsoluteUri(baseText) || hasControl(refText)) return std::nullopt;
    const Parts base = split(baseText);
    const Parts ref = split(refText);
    std::string scheme, authority, path, query;
    bool hasAuthority = false, hasQuery = false;
    if (!ref.scheme.empty()) {
        scheme = ref.scheme;
        hasAuthority = ref.hasAuthority;
        authority = ref.authority;
        path = removeDotSegments(ref.path);
        hasQuery = ref.hasQuery;
        query = ref.query;
    } else {
        if (ref.hasAuthority) {
            hasAuthority = true;
            authority = ref.authority;
            path = removeDotSegments(ref.path);
            hasQuery = ref.hasQuery;
            query = ref.query;
        } else {
            if (ref.path.empty()) {
                path = base.path;
                hasQuery = ref.hasQuery || base.hasQuery;
                query = ref.hasQuery ? ref.query : base.query;
            } else {
                path = ref.path[0] == '/' ? removeDotSegments(ref.path) : removeDotSegments(merge(base, ref.path));
                hasQuery = ref.hasQuery;
                query = ref.query;
            }
            hasAuthority = base.hasAuthority;
            authority = base.authority;
        }
        scheme = base.scheme;
    }
    // RFC 3986 5.3.
    std::string out = scheme + ":";
    if (hasAuthority) out += "//" + authority;
    out += path;
    if (hasQuery) out += "?" + query;
    // The base's own fragment is never carried over.
    if (ref.hasFragment) out += "#" + std::string(ref.fragment);
    return out;
}

} // namespace rv::game
