#pragma once

// Reads the table of who may include whom from doc/extending.md and holds every quoted
// include under src/ against it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ys::test {

/// Folder (relative to src/, "platform/core") → the folders its files may include; "platform/*"
/// stands for every folder below platform/.
using LayerTable = std::map<std::string, std::set<std::string>>;

inline bool allows(const std::set<std::string>& allowed, const std::string& folder) {
    for (const std::string& a : allowed) {
        if (a == folder) return true;
        if (a.size() > 2 && a.ends_with("/*") && folder.rfind(a.substr(0, a.size() - 1), 0) == 0) return true;
    }
    return false;
}

/// The rows of the markdown table headed `| folder | may include |`: a backticked folder in the
/// first cell, every backticked folder in the second.
inline LayerTable parseLayerTable(const std::string& markdown) {
    LayerTable table;
    std::istringstream lines(markdown);
    bool inTable = false;
    const std::regex quoted("`([^`]+)`");
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| folder | may include |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (line.empty() || line[0] != '|') break;
        if (line.rfind("|---", 0) == 0) continue;
        const std::size_t split = line.find('|', 1);
        if (split == std::string::npos) continue;
        const std::string first = line.substr(1, split - 1);
        const std::string rest = line.substr(split + 1);
        std::smatch folder;
        if (!std::regex_search(first, folder, quoted)) continue;
        std::set<std::string>& allowed = table[folder[1]];
        for (std::sregex_iterator it(rest.begin(), rest.end(), quoted), end; it != end; ++it)
            allowed.insert((*it)[1]);
    }
    return table;
}

/// The row a path under src/ belongs to: the longest folder of the table that contains it.
inline std::optional<std::string> rowOf(const LayerTable& table, const std::string& path) {
    std::optional<std::string> best;
    for (const auto& [folder, allowed] : table) {
        if (path.rfind(folder + "/", 0) != 0) continue;
        if (!best || folder.size() > best->size()) best = folder;
    }
    return best;
}

/// One line per include the table does not allow, and per source file no row holds.
inline std::vector<std::string> layerViolations(const std::filesystem::path& src, const LayerTable& table) {
    std::vector<std::string> found;
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const std::string path = file.lexically_relative(src).generic_string();
        const auto from = rowOf(table, path);
        if (!from) {
            found.push_back(path + ": its folder has no row in the table");
            continue;
        }
        std::ifstream in(file);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1];
            // Only our own headers: a name beside the file, or a library's, is not an edge.
            if (!std::filesystem::exists(src / target)) continue;
            const auto to = rowOf(table, target);
            if (!to || *to == *from || allows(table.at(*from), *to)) continue;
            found.push_back(path + ":" + std::to_string(number) + ": " + *from + " may not include " +
                            target);
        }
    }
    return found;
}

/// Every folder that can be reached from `folder` by following allowed edges.
inline std::set<std::string> reachableFrom(const LayerTable& table, const std::string& folder) {
    std::set<std::string> seen;
    std::vector<std::string> todo{folder};
    while (!todo.empty()) {
        const std::string next = todo.back();
        todo.pop_back();
        const auto row = table.find(next);
        if (row == table.end()) continue;
        for (const auto& [to, unused] : table)
            if (allows(row->second, to) && seen.insert(to).second) todo.push_back(to);
    }
    return seen;
}

}  // namespace ys::test
