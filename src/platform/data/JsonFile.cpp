#include "platform/data/JsonFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/data/JsonText.h"

namespace ys {

namespace fs = std::filesystem;

namespace {

/// nlohmann prefixes "[json.exception.parse_error.101] "; the rest says where and why.
std::string withoutPrefix(std::string text) {
    if (const std::size_t bracket = text.find("] ");
        text.starts_with("[json") && bracket != std::string::npos)
        text = text.substr(bracket + 2);
    return text;
}

/// Builds the value from nlohmann's event parser, which walks the text in a loop: the depth
/// limit stops it before a value deep enough to exhaust the stack exists, and a failure can say
/// at which JSON pointer it happened.
class SaxBuilder final : public nlohmann::json_sax<nlohmann::json> {
  public:
    using Json = nlohmann::json;

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t& /*text*/) override { return put(value); }
    bool string(string_t& value) override { return put(std::move(value)); }
    bool binary(binary_t& value) override { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t /*elements*/) override { return open(Json::object()); }
    bool key(string_t& name) override {
        key_ = std::move(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t /*elements*/) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) override {
        if (error.id == 406) {
            // The position is just past the number's text.
            problem_ = {pointerHere(), "number out of range: " + token,
                        position - std::min(position, token.size()), token.size()};
        } else {
            problem_ = {{}, "invalid JSON: " + withoutPrefix(error.what())};
        }
        return false;
    }

    Json result() && { return std::move(root_); }
    [[nodiscard]] const JsonProblem& problem() const { return problem_; }

  private:
    /// Where the next value goes: the key just read, or the next index of the array.
    [[nodiscard]] std::string pointerHere() const {
        std::string pointer;
        for (std::size_t i = 0; i < open_.size(); ++i) {
            const Json& container = *open_[i];
            pointer += '/';
            if (i + 1 < open_.size()) {
                pointer += steps_[i];
            } else if (container.is_object()) {
                pointer += pointerSegment(key_);
            } else {
                pointer += std::to_string(container.size());
            }
        }
        return pointer;
    }

    /// Adds `value` where it belongs and returns it.
    Json* place(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& container = *open_.back();
        if (container.is_object()) return &(container[key_] = std::move(value));
        container.push_back(std::move(value));
        return &container.back();
    }

    bool put(Json value) {
        place(std::move(value));
        return true;
    }

    bool open(Json container) {
        if (static_cast<int>(open_.size()) >= kMaxJsonDepth) {
            // No pointer: at that depth it would be longer than the message is useful.
            problem_ = {{}, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
            return false;
        }
        std::string step;
        if (!open_.empty()) {
            const Json& parent = *open_.back();
            step = parent.is_object() ? pointerSegment(key_) : std::to_string(parent.size());
        }
        Json* placed = place(std::move(container));
        if (!open_.empty()) steps_.push_back(std::move(step));
        open_.push_back(placed);
        return true;
    }

    bool close() {
        open_.pop_back();
        steps_.resize(open_.empty() ? 0 : open_.size() - 1);
        return true;
    }

    Json root_;
    /// The containers being filled, outermost first; `steps_[i]` names `open_[i + 1]` in `open_[i]`.
    std::vector<Json*> open_;
    std::vector<std::string> steps_;
    std::string key_;
    JsonProblem problem_;
};

}  // namespace

std::optional<std::string> readDataFile(const fs::path& file, std::string& why) {
    std::error_code ec;
    // The status of what a link points to: a link to a FIFO is refused like the FIFO itself.
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::exists(status)) {
        why = "no such file";
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        why = "is not a regular file";
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        why = "cannot be read";
        return std::nullopt;
    }
    if (size > kMaxDataFileBytes) {
        why = "is larger than 16 MB";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        why = "cannot be read";
        return std::nullopt;
    }
    return text;
}

std::string JsonProblem::in(std::string_view file) const {
    std::string text(file);
    if (!pointer.empty()) text += ":" + pointer;
    return oneLine(text + ": " + message);
}

nlohmann::json parseJson(std::string_view text, JsonProblem& problem) {
    SaxBuilder builder;
    bool parsed = false;
    try {
        parsed = nlohmann::json::sax_parse(text, &builder);
    } catch (const nlohmann::json::exception& e) {
        problem = {{}, "invalid JSON: " + withoutPrefix(e.what())};
        return nlohmann::json::value_t::discarded;
    }
    if (!parsed) {
        problem = builder.problem();
        if (problem.message.empty()) problem.message = "invalid JSON";
        return nlohmann::json::value_t::discarded;
    }
    return std::move(builder).result();
}

}  // namespace ys
