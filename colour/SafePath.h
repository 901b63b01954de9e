#pragma once
// Names from the user or from files (job, set, profile and camera names, paths
// read from job files) become parts of paths; these keep them inside their folder.

#include <string>
#include <string_view>

// True for a name that stays in its folder: not empty, not "." or "..", no
// path separator ('/' or '\'), no control character.
bool isPlainFileName(std::string_view name);

// Turns any name into a plain file name: separators and control characters
// become '_', a name of dots only becomes "_"; empty input gives "_".
std::string sanitizeFileName(std::string_view name);

// `folder`/`name` when `name` is a plain file name and the resulting path,
// with links and ".." resolved, lies inside `folder`; otherwise empty.
std::string pathInsideFolder(const std::string& folder, std::string_view name);

// True when `path`, resolved, lies inside `folder`, resolved (both may not exist yet).
bool liesInsideFolder(const std::string& folder, const std::string& path);
