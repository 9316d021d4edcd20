/*
 * Turns JSON values into typed fields and back, and describes their form for the schema. A reader
 * reports a bad value to the ReadContext and returns instead of throwing. Names and paths are
 * checked through the context's lookup, which may be null when the value is not read from a scene
 * or template file. Object and method references take two passes: the Values pass checks only
 * their form, and a later pass searches for the object.
 */
#include "platform/scene/ValueCodec.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/Template.h"

namespace ys {

// All elements are checked before the first is written, so on false `out` still holds what it had.
// [1, 2] or [1, "2", 3] with a count of 3 is refused whole.
bool readFloats(const nlohmann::json& j, float* out, std::size_t count, std::string_view what,
                ReadContext& ctx) {
    bool ok = j.is_array() && j.size() == count;
    for (std::size_t i = 0; ok && i < count; ++i) ok = j[i].is_number();
    if (!ok) {
        ctx.expected(what, j);
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) out[i] = j[i].get<float>();
    return true;
}

nlohmann::json numberArraySchema(std::size_t min, std::size_t max) {
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", min}, {"maxItems", max}};
}

namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes "#" with 6 or 8 hex digits; `out` is written only when all of them are valid. "#FF8000"
// gives 255/255 = 1, 128/255 = about 0.5 and 0, with alpha left at 1.
bool parseHexColour(std::string_view text, Vec4& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The length check above bounds this loop: 7 characters give three rounds and 9 give four, so
    // neither `text` nor `channels` is overrun.
    for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
        const int high = hexDigit(text[1 + 2 * i]);
        const int low = hexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0) return false;
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    out = Vec4(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

}  // namespace

nlohmann::json ValueCodec<Vec4>::schema() {
    return {{"anyOf", nlohmann::json::array(
                          {numberArraySchema(3, 4),
                           {{"type", "string"}, {"pattern", "^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"}}})}};
}

// Accepts a hex string or an array of 3 or 4 numbers, where a missing fourth means alpha 1. A
// value of the wrong form leaves `out` as it was.
void ValueCodec<Vec4>::read(const nlohmann::json& j, Vec4& out, ReadContext& ctx) {
    if (j.is_string()) {
        if (!parseHexColour(j.get_ref<const std::string&>(), out)) ctx.expected(describe(), j);
        return;
    }
    bool ok = j.is_array() && (j.size() == 3 || j.size() == 4);
    for (std::size_t i = 0; ok && i < j.size(); ++i) ok = j[i].is_number();
    if (!ok) return ctx.expected(describe(), j);
    out = Vec4(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
               j.size() == 4 ? j[3].get<float>() : 1.0f);
}

// Null stands for several outcomes: a JSON null, a path not yet due, or an error. Only the errors
// are reported to `ctx`, so the result alone does not tell them apart.
SceneObject* readObjectPath(const nlohmann::json& j, ReadContext& ctx) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) {
        ctx.expected("an object path", j);
        return nullptr;
    }
    if (ctx.lookup() == nullptr) {
        ctx.fail("object paths can only be resolved in scene and template files");
        return nullptr;
    }
    // The form has been checked by now, so a wrong type is reported in this pass too; only the
    // search is put off.
    if (ctx.pass() == ReadContext::Pass::Values) return nullptr;
    const auto& path = j.get_ref<const std::string&>();
    // Not an error: the path is read again once a scene uses the template.
    if (ctx.lookup()->waitsForScene(path)) return nullptr;
    SceneObject* object = ctx.lookup()->findObject(path);
    if (object == nullptr) ctx.failReference("no object at \"" + path + "\"");
    return object;
}

nlohmann::json writeObjectPath(const SceneObject* object) {
    return object != nullptr ? nlohmann::json(object->path()) : nlohmann::json();
}

// JSON null clears the reference, while an error leaves `out` unchanged. The template is looked up
// at once in whichever pass, unlike object paths.
void ValueCodec<TemplateRef>::read(const nlohmann::json& j, TemplateRef& out, ReadContext& ctx) {
    if (j.is_null()) {
        out = TemplateRef();
        return;
    }
    if (!j.is_string()) return ctx.expected(describe(), j);
    if (ctx.lookup() == nullptr) return ctx.fail("templates can only be named in scene and template files");
    const auto& name = j.get_ref<const std::string&>();
    const Template* t = ctx.lookup()->findTemplate(name);
    if (t == nullptr) return ctx.fail("unknown template \"" + name + "\" (no templates/" + name + ".json)");
    out = TemplateRef(t);
}

nlohmann::json ValueCodec<TemplateRef>::write(const TemplateRef& v) {
    return v ? nlohmann::json(v->name()) : nlohmann::json();
}

void ValueCodec<MaterialRef>::read(const nlohmann::json& j, MaterialRef& out, ReadContext& ctx) {
    if (j.is_null()) {
        out = MaterialRef();
        return;
    }
    if (!j.is_string()) return ctx.expected(describe(), j);
    const auto& name = j.get_ref<const std::string&>();
    // Without a lookup the name cannot be checked and is taken as written.
    if (ctx.lookup() != nullptr && !ctx.lookup()->hasMaterial(name))
        return ctx.fail("unknown material \"" + name + "\" (not in materials.json)");
    out.name = name;
}

void ValueCodec<PictureRef>::read(const nlohmann::json& j, PictureRef& out, ReadContext& ctx) {
    if (j.is_null()) {
        out = PictureRef();
        return;
    }
    if (!j.is_string()) return ctx.expected(describe(), j);
    const auto& name = j.get_ref<const std::string&>();
    // As for materials, the name is checked only when there is a lookup.
    if (ctx.lookup() != nullptr && !ctx.lookup()->hasPicture(name))
        return ctx.fail("unknown picture \"" + name + "\" (no such file under pictures/)");
    out.name = name;
}

nlohmann::json ValueCodec<MethodRef>::schema() {
    const nlohmann::json call = {
        {"type", "object"},
        {"properties", {{"target", {{"type", "string"}}}, {"method", {{"type", "string"}}}}},
        {"required", {"target", "method"}},
        {"additionalProperties", false}};
    return {{"anyOf", nlohmann::json::array({{{"type", "null"}}, call})}};
}

// Finds the target object by path, then binds to one of its components and a method entry. `out`
// is emptied first, so each early return, whether error or waiting, leaves a reference that does
// nothing when invoked.
void ValueCodec<MethodRef>::read(const nlohmann::json& j, MethodRef& out, ReadContext& ctx) {
    out = MethodRef();
    if (j.is_null()) return;
    // Size 2 together with both keys rules out extra keys, matching "additionalProperties" in the
    // schema.
    const bool shaped = j.is_object() && j.size() == 2 && j.contains("target") && j.contains("method") &&
                        j["target"].is_string() && j["method"].is_string();
    if (!shaped) return ctx.expected(describe(), j);
    if (ctx.lookup() == nullptr) return ctx.fail("methods can only be named in scene and template files");
    if (ctx.pass() == ReadContext::Pass::Values) return;

    const auto& path = j["target"].get_ref<const std::string&>();
    const auto& method = j["method"].get_ref<const std::string&>();
    if (ctx.lookup()->waitsForScene(path)) return;
    SceneObject* target = ctx.lookup()->findObject(path);
    if (target == nullptr) {
        // Held in a named variable so that it lives until failReference has run.
        auto step = ctx.at("target");
        return ctx.failReference("no object at \"" + path + "\"");
    }
    // The first component with such a method wins, in the object's component order; components
    // whose type the registry does not know are passed over.
    for (const auto& component : target->components()) {
        const ComponentType* type = ctx.lookup()->registry().typeOf(*component);
        if (type == nullptr) continue;
        if (const MethodEntry* entry = type->fields->findMethod(method)) {
            out = MethodRef(component.get(), entry);
            return;
        }
    }
    auto step = ctx.at("method");
    ctx.failReference("no component on \"" + path + "\" has a method \"" + method + "\"");
}

// Writes the two keys that read expects, or null for an empty reference.
nlohmann::json ValueCodec<MethodRef>::write(const MethodRef& v) {
    if (!v) return nullptr;
    return {{"target", v.target()->object().path()}, {"method", std::string(v.method())}};
}

// An empty reference is a valid value, so invoking it does nothing.
void MethodRef::invoke() const {
    if (target_ != nullptr && method_ != nullptr) method_->invoke(*target_);
}

std::string_view MethodRef::method() const {
    return method_ != nullptr ? std::string_view(method_->name) : "";
}

}  // namespace ys
