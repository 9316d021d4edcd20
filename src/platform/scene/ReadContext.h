#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data/JsonText.h"
#include "platform/scene/SceneLookup.h"

namespace ys {

/// Reading one file (or one plain record): where in the document we are, where errors go, and
/// which pass is running.
///
/// Reading runs in two passes. The values pass sets every field and reports every value error;
/// the references pass runs once the whole object tree exists and re-reads only the fields that
/// name objects, reporting only what cannot be resolved. So each error is reported exactly once.
class ReadContext {
  public:
    enum class Pass { Values, References };

    /// `file` prefixes every error line ("assets/scenes/Level3.json:/objects/4/...: ..."); without
    /// a lookup, values that name objects, templates or methods are errors.
    explicit ReadContext(std::vector<std::string>& errors, std::string file = {},
                         SceneLookup* lookup = nullptr);
    ReadContext(const ReadContext&) = delete;
    ReadContext& operator=(const ReadContext&) = delete;

    [[nodiscard]] Pass pass() const { return pass_; }
    void setPass(Pass pass) { pass_ = pass; }
    [[nodiscard]] SceneLookup* lookup() const { return lookup_; }
    [[nodiscard]] const std::string& file() const { return file_; }

    /// A malformed value; reported in the values pass only.
    void fail(std::string_view message);
    /// "expected <what>, got <value>"; reported in the values pass only.
    void expected(std::string_view what, const nlohmann::json& got);
    /// A reference that names nothing; reported in the references pass only.
    void failReference(std::string_view message);
    /// An error outside the two passes (file structure, component types).
    void error(std::string_view message);
    /// Errors reported so far, for "did this value read cleanly".
    [[nodiscard]] std::size_t errorCount() const { return errors_->size(); }
    [[nodiscard]] std::vector<std::string>& errors() { return *errors_; }

    /// JSON pointer of the value being read ("/objects/4/components/0/yearAddInt").
    [[nodiscard]] const std::string& pointer() const { return pointer_; }
    void setPointer(std::string pointer) { pointer_ = std::move(pointer); }

    /// Descends into a member or element for as long as it lives.
    class Step {
      public:
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;
        ~Step() { context_->pointer_.resize(length_); }

      private:
        friend class ReadContext;
        Step(ReadContext& context, std::string_view segment);
        ReadContext* context_;
        std::size_t length_;
    };
    [[nodiscard]] Step at(std::string_view key) { return {*this, key}; }
    [[nodiscard]] Step at(std::size_t index) { return {*this, std::to_string(index)}; }

    /// Registered name of a component type, for messages ("no SingleDoor component on ...").
    [[nodiscard]] std::string componentName(std::type_index type) const;

  private:
    void report(std::string_view message);

    std::vector<std::string>* errors_;
    std::string file_;
    SceneLookup* lookup_;
    Pass pass_ = Pass::Values;
    std::string pointer_;
};

/// Removes repeated lines, keeping the first of each (a broken template used twice reports once).
void removeRepeats(std::vector<std::string>& lines);

}  // namespace ys
