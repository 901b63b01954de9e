#include "colour/SafePath.h"

#include <filesystem>

namespace fs = std::filesystem;

bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

std::string sanitizeFileName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        out.push_back((c == '/' || c == '\\' || u < 0x20 || u == 0x7F) ? '_' : c);
    }
    if (out.find_first_not_of('.') == std::string::npos)
        out = "_";
    return out;
}

bool liesInsideFolder(const std::string& folder, const std::string& path)
{
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec)
        return false;
    const fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
        return false;
    auto b = base.begin();
    auto f = full.begin();
    for (; b != base.end(); ++b, ++f) {
        if (b->empty() && std::next(b) == base.end())
            break; // trailing separator
        if (f == full.end() || *b != *f)
            return false;
    }
    return f != full.end(); // strictly inside, not the folder itself
}

std::string pathInsideFolder(const std::string& folder, std::string_view name)
{
    if (folder.empty() || !isPlainFileName(name))
        return {};
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    path.append(name.data(), name.size());
    return liesInsideFolder(folder, path) ? path : std::string();
}
