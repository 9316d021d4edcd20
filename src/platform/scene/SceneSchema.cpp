/*
 * Builds one JSON Schema that covers both scene and template files. The helpers each return a
 * fragment, and sceneSchema files them under "definitions", where they refer to each other by
 * name; this is what lets objects nest to any depth. Component types come from the registry, one
 * definition each, and a chain of if/then cases picks the right one by "type". Objects refuse keys
 * they do not list, so a misspelt field is marked as wrong.
 */
#include "platform/scene/SceneSchema.h"

#include <memory>
#include <string>

#include "platform/scene/FieldTable.h"

namespace ys {

namespace {

using Json = nlohmann::json;

// definitionRef("component") gives {"$ref": "#/definitions/component"}. The name has to match a
// key that sceneSchema puts into "definitions", or the reference leads nowhere.
Json definitionRef(const std::string& definition) {
    return {{"$ref", "#/definitions/" + definition}};
}

// The prefix keeps type names apart from the fixed definitions: a component type called "object"
// becomes "component.object" and does not overwrite "object".
std::string componentDefinition(const std::string& type) {
    return "component." + type;
}

/// The fields a component declaration may set, each with the value a fresh component has.
Json componentSchema(const ComponentType& type) {
    // Created only to read the defaults from. `fields` points into it, so it has to live until the
    // loop is done.
    const std::unique_ptr<Component> fresh = type.create();
    const void* fields = type.constFieldsOf(*fresh);
    Json properties = Json::object();
    properties["type"] = {{"const", type.name}};
    for (const FieldEntry& f : type.fields->fields()) {
        Json schema = fieldSchema(f);
        schema["default"] = f.write(fields);
        properties[f.name] = std::move(schema);
    }
    // A field named "enabled" wins over the switch every component has.
    if (!properties.contains("enabled"))
        properties["enabled"] = {{"type", "boolean"}, {"description", "false switches the component off"}};
    // Since other keys are refused, "type" and "enabled" had to be listed above along with the
    // declared fields.
    return {{"type", "object"},
            {"description", type.name},
            {"properties", std::move(properties)},
            {"additionalProperties", false}};
}

/// `{"type": NAME, fields...}`: the type picks the fields that may follow.
Json componentChoice(const ComponentRegistry& registry) {
    Json names = Json::array();
    Json cases = Json::array();
    for (const std::string& name : registry.names()) {
        names.push_back(name);
        // For a known type name one `if` matches and its `then` applies; the other cases fail
        // their `if` and so demand nothing, which is why they can all stand together in allOf.
        cases.push_back({{"if", {{"properties", {{"type", {{"const", name}}}}}}},
                         {"then", definitionRef(componentDefinition(name))}});
    }
    return {{"type", "object"},
            {"required", {"type"}},
            {"properties", {{"type", {{"enum", std::move(names)}, {"description", "a component type"}}}}},
            {"allOf", std::move(cases)}};
}

// Takes the schema by value, so one base such as vec3 can be extended several times. A key present
// in both takes its value from `more`.
Json with(Json schema, const Json& more) {
    schema.update(more);
    return schema;
}

/// What an object, a template use and an override may all set about the object itself.
Json objectProperties() {
    const Json vec3 = numberArraySchema(3, 3);
    return {{"name", {{"type", "string"}, {"description", "the object's name; paths are names joined by /"}}},
            {"tag", {{"type", "string"}, {"default", "Untagged"}}},
            {"layer", {{"type", "integer"}, {"minimum", 0}, {"maximum", 31}, {"default", 0}}},
            {"active", {{"type", "boolean"}, {"default", true}}},
            {"position", with(vec3, {{"description", "relative to the parent"}, {"default", {0, 0, 0}}})},
            {"rotation", with(vec3, {{"description", "Euler angles in degrees, applied z, then x, then y"},
                                     {"default", {0, 0, 0}}})},
            {"scale", with(vec3, {{"default", {1, 1, 1}}})}};
}

// Children refer to "declaration", not "object", so a child may itself be a template use, and a
// plain child needs a name even under an unnamed template root.
Json plainObject(bool nameRequired) {
    Json properties = objectProperties();
    properties["components"] = {{"type", "array"}, {"items", definitionRef("component")}};
    properties["children"] = {{"type", "array"}, {"items", definitionRef("declaration")}};
    Json schema = {
        {"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
    if (nameRequired) schema["required"] = {"name"};
    return schema;
}

// A template use may set the object's own properties but not "components" or "children" beside
// them; component changes go through "overrides". For example, {"template": "Door", "overrides":
// {"": {"active": false}}} switches the copy's root off.
Json templateUse() {
    Json override = {{"type", "object"}, {"additionalProperties", false}};
    override["properties"] = objectProperties();
    override["properties"]["components"] = {
        {"type", "array"},
        {"items", definitionRef("component")},
        {"description", "each changes the first component of its type on the object"}};
    Json properties = objectProperties();
    properties["template"] = {{"type", "string"}, {"description", "a template name: templates/NAME.json"}};
    properties["overrides"] = {{"type", "object"},
                               {"description", "changes by path inside the template (\"\" for its root)"},
                               {"additionalProperties", std::move(override)}};
    // The keys of "overrides" are free paths, but each value is held to the `override` schema
    // built above.
    return {{"type", "object"},
            {"required", {"template"}},
            {"properties", std::move(properties)},
            {"additionalProperties", false}};
}

/// An object or a template use, told apart by the "template" key as the reader does.
Json declaration(const std::string& plain) {
    // The choice is made by the key alone, so an object with "template" is checked only as a
    // template use. A value that is not an object fails the `if` and is then refused by the plain
    // form's own "type".
    return {{"if", {{"type", "object"}, {"required", {"template"}}}},
            {"then", definitionRef("templateUse")},
            {"else", definitionRef(plain)}};
}

}  // namespace

Json sceneSchema(const ComponentRegistry& registry) {
    Json definitions = Json::object();
    definitions["scene"] = {
        {"type", "object"},
        {"required", {"objects"}},
        {"properties",
         {{"objects",
           {{"type", "array"}, {"items", definitionRef("declaration")}, {"description", "the roots"}}}}},
        {"additionalProperties", false}};
    definitions["declaration"] = declaration("object");
    // A template's root may leave out its name: it is then named after the template.
    definitions["templateRoot"] = declaration("unnamedObject");
    definitions["object"] = plainObject(true);
    definitions["unnamedObject"] = plainObject(false);
    definitions["templateUse"] = templateUse();
    definitions["component"] = componentChoice(registry);
    // Walks the same names as componentChoice, so each `then` reference there finds its
    // definition.
    for (const std::string& name : registry.names())
        definitions[componentDefinition(name)] = componentSchema(*registry.find(name));

    // A scene holds "objects"; anything else is a template, one object declaration.
    return {{"$schema", "http://json-schema.org/draft-07/schema#"},
            {"$id", "https://yearshot.invalid/scene.schema.json"},
            {"title", "Yearshot scene or template"},
            {"if", {{"type", "object"}, {"required", {"objects"}}}},
            {"then", definitionRef("scene")},
            {"else", definitionRef("templateRoot")},
            {"definitions", std::move(definitions)}};
}

}  // namespace ys
