/*
 * Gathers error lines for a document being read, each prefixed with the file and the JSON pointer
 * of the current value. The pass decides which reports get through, so a field read again in the
 * references pass does not repeat its value errors. Steps move the shared pointer down and back as
 * reading nests.
 */
#include "platform/scene/ReadContext.h"

#include <unordered_set>

#include "platform/scene/ComponentRegistry.h"

namespace ys {

ReadContext::ReadContext(std::vector<std::string>& errors, std::string file, SceneLookup* lookup)
    : errors_(&errors), file_(std::move(file)), lookup_(lookup) {}

void ReadContext::fail(std::string_view message) {
    if (pass_ == Pass::Values) report(message);
}

void ReadContext::expected(std::string_view what, const nlohmann::json& got) {
    if (pass_ != Pass::Values) return;
    std::string message = "expected ";
    message += what;
    message += ", got ";
    message += describeValue(got);
    report(message);
}

void ReadContext::failReference(std::string_view message) {
    if (pass_ == Pass::References) report(message);
}

void ReadContext::error(std::string_view message) {
    report(message);
}

void ReadContext::report(std::string_view message) {
    // "file:/pointer: message", leaving out the parts that are not there.
    std::string line = file_;
    // With both parts, "a.json" and "/objects/4" give "a.json:/objects/4: message"; with neither,
    // the message stands alone.
    if (!file_.empty() && !pointer_.empty()) line += ':';
    line += pointer_;
    if (!line.empty()) line += ": ";
    line += message;
    errors_->push_back(oneLine(line));
}

// The length is saved before appending, so the destructor cuts "/objects/4" back to "/objects".
// Nested steps must therefore end in reverse order.
ReadContext::Step::Step(ReadContext& context, std::string_view segment)
    : context_(&context), length_(context.pointer_.size()) {
    context.pointer_ += '/';
    context.pointer_ += pointerSegment(segment);
}

std::string ReadContext::componentName(std::type_index type) const {
    if (lookup_ != nullptr) {
        if (const ComponentType* t = lookup_->registry().find(type)) return t->name;
    }
    return "matching";
}

void removeRepeats(std::vector<std::string>& lines) {
    std::unordered_set<std::string> seen;
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    for (std::string& line : lines)
        if (seen.insert(line).second) kept.push_back(std::move(line));
    lines = std::move(kept);
}

}  // namespace ys
