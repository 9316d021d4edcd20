#include "platform/data/JsonText.h"

namespace ys {

std::string describeValue(const nlohmann::json& value) {
    constexpr std::size_t kLongest = 48;
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > kLongest) text = text.substr(0, kLongest - 3) + "...";
    return text;
}

std::string pointerSegment(std::string_view key) {
    std::string segment;
    segment.reserve(key.size());
    for (char c : key) {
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

}  // namespace ys
