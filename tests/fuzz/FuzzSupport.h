#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/core/Log.h"

namespace ys::fuzz {

/// The input as text: every byte as it came, NULs and invalid UTF-8 included.
inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Keeps the log's lines off stderr while a target runs: at tens of thousands of inputs a second
/// the terminal would be the bottleneck, and libFuzzer's own report would drown.
inline void quietLog() {
    static const log::ScopedSink quiet{[](std::string_view) {}};
}

/// A folder of this process made on first use and removed at exit, for readers that take files.
inline const std::filesystem::path& scratchFolder() {
    struct Folder {
        Folder() {
            path = std::filesystem::temp_directory_path() / ("yearshot-fuzz-" + std::to_string(::getpid()));
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::filesystem::path path;
    };
    static const Folder folder;
    return folder.path;
}

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// A fault a sanitizer cannot see: stops the run so libFuzzer keeps the input.
[[noreturn]] inline void fault(std::string_view what, std::string_view line) {
    std::fprintf(stderr, "fuzz fault: %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(line.size()), line.data());
    std::abort();
}

/// Every error a reader reports is one readable line: `check` prints one per problem, and a
/// message broken over lines (a key holding "\n") or cut by a NUL would read as something else.
inline void expectOneLineErrors(const std::vector<std::string>& errors) {
    for (const std::string& line : errors) {
        if (line.empty()) fault("an empty error line", line);
        if (line.find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos)
            fault("an error line with a line break or a NUL", line);
    }
}

}  // namespace ys::fuzz
