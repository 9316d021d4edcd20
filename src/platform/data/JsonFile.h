#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ys {

// Reading the JSON files a player, a designer or a server can hand the game: whatever a file
// holds, the answer is a value or a reason, never a crash.

/// Files the game reads are small; anything larger is refused before it is read.
inline constexpr std::uintmax_t kMaxDataFileBytes = 16u * 1024u * 1024u;
/// Far deeper than any scene needs; deeper text is refused before anything recurses over it.
inline constexpr int kMaxJsonDepth = 256;

/// The whole file, or nothing with `why` set: "no such file", "is not a regular file" (a FIFO, a
/// device, a folder, or a link to one: reading those could block or never end), "is larger than
/// 16 MB", "cannot be read".
std::optional<std::string> readDataFile(const std::filesystem::path& file, std::string& why);

/// Why a text is no usable JSON, and where.
struct JsonProblem {
    /// The JSON pointer of the failing value ("/a/1"); empty when the text as a whole is at fault.
    std::string pointer;
    /// "invalid JSON: …" (what and where), "nested deeper than 256 levels", "number out of range: 1e400".
    std::string message;
    /// For a number out of range: where its text starts in the input, and how long it is.
    std::size_t offset = 0;
    std::size_t length = 0;

    /// As `yearshot check` writes problems: "FILE:/a/1: message", or "FILE: message".
    [[nodiscard]] std::string in(std::string_view file) const;
};

/// The JSON value of `text`, or a discarded value with `problem` set.
nlohmann::json parseJson(std::string_view text, JsonProblem& problem);

}  // namespace ys
