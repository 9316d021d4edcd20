/*
 * Shortens values, escapes keys and keeps control characters out of messages.
 */
#include "platform/data/JsonText.h"

namespace ys {

std::string describeValue(const nlohmann::json& value) {
    constexpr std::size_t kLongest = 48;
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The limit counts bytes: a 60-byte dump keeps its first 45 and gains three dots, 48 in all.
    if (text.size() > kLongest) text = text.substr(0, kLongest - 3) + "...";
    return text;
}

std::string pointerSegment(std::string_view key) {
    std::string segment;
    segment.reserve(key.size());
    for (char c : key) {
        // One pass over the key, so an added tilde is never escaped again: a/b~c becomes a~1b~0c.
        if (c == '~') {
            segment += "~0";
        } else if (c == '/') {
            segment += "~1";
        } else {
            segment += c;
        }
    }
    return segment;
}

std::string oneLine(std::string_view message) {
    std::string line;
    line.reserve(message.size());
    for (const char c : message) {
        // Unsigned, so UTF-8 bytes from 0x80 up are not negative and pass through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            constexpr const char* kHex = "0123456789abcdef";
            line += "\\u00";
            line += kHex[byte >> 4];
            line += kHex[byte & 0xf];
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace ys
