/*
 * Builds object trees from JSON declarations in two passes. The first makes objects, components
 * and plain values, puts placeholders where a declaration is unusable so that one run can report
 * many mistakes, and queues fields that name objects in the scope's pending list. resolve then
 * reads those fields again, once the whole tree exists. A template is built afresh for each use
 * with its own scope; its fields that need the scene travel up through forScene to the file that
 * uses it. The queue holds raw pointers to components and JSON values, so both must outlive
 * resolution.
 */
#include "platform/scene/ObjectBuilder.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>

#include "platform/core/SceneGraph.h"
#include "platform/scene/SceneHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"

namespace ys {

namespace {

using Json = nlohmann::json;

constexpr std::array<std::string_view, 9> kObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
constexpr std::array<std::string_view, 9> kTemplateUseKeys = {
    "template", "name", "tag", "layer", "active", "position", "rotation", "scale", "overrides"};
constexpr std::array<std::string_view, 8> kOverrideKeys = {"name",     "tag",      "layer", "active",
                                                           "position", "rotation", "scale", "components"};

template <std::size_t N>
void checkKeys(const Json& decl, const std::array<std::string_view, N>& allowed, std::string_view what,
               ReadContext& ctx) {
    for (const auto& [key, value] : decl.items()) {
        if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
        std::string list;
        for (std::string_view k : allowed) {
            if (!list.empty()) list += ", ";
            list += k;
        }
        auto step = ctx.at(key);
        ctx.error("unknown key \"" + key + "\" (" + std::string(what) + " has " + list + ")");
    }
}

/// Reads `decl[key]` with the codec of T when present; true when it was there and read cleanly.
template <class T>
bool readMember(const Json& decl, std::string_view key, T& out, ReadContext& ctx) {
    auto it = decl.find(key);
    if (it == decl.end()) return false;
    auto step = ctx.at(key);
    const std::size_t before = ctx.errorCount();
    // Read into a fresh value so that out keeps what it had when the codec reports an error; a
    // changed error count is the sign of that.
    T value{};
    ValueCodec<T>::read(*it, value, ctx);
    if (ctx.errorCount() != before) return false;
    out = std::move(value);
    return true;
}

}  // namespace

ObjectBuilder::ObjectBuilder(SceneHost& world) : world_(&world), registry_(&world.registry()) {}

SceneManager& ObjectBuilder::scenes() const {
    return world_->scenes();
}

// Stands in for an object that can't be built, once the caller has reported why, so the rest of
// the tree can still be built and checked.
std::unique_ptr<SceneObject> ObjectBuilder::placeholder(const Json& decl, std::string_view fallbackName) {
    std::string name(fallbackName);
    if (decl.is_object()) {
        auto it = decl.find("name");
        if (it != decl.end() && it->is_string()) name = it->get<std::string>();
    }
    return world_->graph().newDetachedObject(name);
}

std::unique_ptr<SceneObject> ObjectBuilder::buildObject(const Json& decl, ReadContext& ctx, FileScope& scope,
                                                        std::string_view defaultName) {
    if (!decl.is_object()) {
        ctx.expected("an object declaration", decl);
        return placeholder(decl, defaultName);
    }
    if (decl.contains("template")) return buildTemplateUse(decl, ctx, scope);
    checkKeys(decl, kObjectKeys, "an object", ctx);

    std::string name(defaultName);
    // A bad name was already reported by its codec, so this speaks up only when the key is absent
    // and there is no default: {"name": 5} gives one error, not two.
    if (!readMember(decl, "name", name, ctx) && name.empty() && !decl.contains("name"))
        ctx.error("expected a \"name\"");
    std::unique_ptr<SceneObject> object = world_->graph().newDetachedObject(name);
    applyProperties(decl, *object, ctx, false);

    if (auto it = decl.find("components"); it != decl.end()) {
        auto step = ctx.at("components");
        if (!it->is_array()) {
            ctx.expected("a list of components", *it);
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                auto item = ctx.at(i);
                buildComponent((*it)[i], *object, ctx, scope);
            }
        }
    }
    if (auto it = decl.find("children"); it != decl.end()) {
        auto step = ctx.at("children");
        if (!it->is_array()) {
            ctx.expected("a list of objects", *it);
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                auto item = ctx.at(i);
                object->adoptChild(buildObject((*it)[i], ctx, scope));
            }
        }
    }
    return object;
}

// Sets only what decl has and what reads cleanly, which lets template uses and overrides change a
// few properties and leave the rest. With withName false the name is the caller's business.
void ObjectBuilder::applyProperties(const Json& decl, SceneObject& object, ReadContext& ctx, bool withName) {
    std::string text;
    if (withName && readMember(decl, "name", text, ctx)) object.setName(text);
    if (readMember(decl, "tag", text, ctx)) object.setTag(text);
    int layer = 0;
    if (readMember(decl, "layer", layer, ctx)) {
        if (layer < 0 || layer > 31) {
            auto step = ctx.at("layer");
            ctx.expected("a layer from 0 to 31", decl["layer"]);
        } else {
            object.setLayer(layer);
        }
    }
    bool active = true;
    if (readMember(decl, "active", active, ctx)) object.setActive(active);
    Vec3 v{};
    if (readMember(decl, "position", v, ctx)) object.transform().setLocalPosition(v);
    if (readMember(decl, "rotation", v, ctx)) object.transform().setLocalEulerAngles(v);
    if (readMember(decl, "scale", v, ctx)) object.transform().setLocalScale(v);
}

void ObjectBuilder::buildComponent(const Json& decl, SceneObject& object, ReadContext& ctx,
                                   FileScope& scope) {
    if (!decl.is_object()) return ctx.expected("a component {\"type\": ..., fields...}", decl);
    auto typeIt = decl.find("type");
    if (typeIt == decl.end() || !typeIt->is_string())
        return ctx.error("expected a \"type\": a component type name");
    const auto& typeName = typeIt->get_ref<const std::string&>();
    const ComponentType* type = registry_->find(typeName);
    if (type == nullptr) {
        auto step = ctx.at("type");
        return ctx.error("unknown component type \"" + typeName + "\"");
    }
    // The object owns the component from here on, so pointers queued for its fields stay good as
    // long as the object keeps it. Bad fields don't take it off again.
    Component& component = object.attach(type->create());
    readComponentFields(decl, component, *type, ctx, scope);
}

// Fills a new component or changes one that a template made: fields absent from decl keep their
// value. Keys come in nlohmann::json's sorted order, not the order in the file.
void ObjectBuilder::readComponentFields(const Json& decl, Component& component, const ComponentType& type,
                                        ReadContext& ctx, FileScope& scope) {
    // The field functions cast from void*, so they need the address of the component as its own
    // type, which can differ from that of its Component base.
    void* target = type.fieldsOf(component);
    for (const auto& [key, value] : decl.items()) {
        if (key == "type") continue;
        auto step = ctx.at(key);
        const FieldEntry* field = type.fields->find(key);
        if (field == nullptr && key == "enabled") {
            bool enabled = true;
            const std::size_t before = ctx.errorCount();
            ValueCodec<bool>::read(value, enabled, ctx);
            if (ctx.errorCount() == before) component.setEnabled(enabled);
            continue;
        }
        if (field == nullptr) {
            const std::string nearest = type.fields->nearestName(key);
            ctx.error(type.name + " has no field \"" + key + "\"" +
                      (nearest.empty() ? "" : " (did you mean \"" + nearest + "\"?)"));
            continue;
        }
        field->read(target, value, ctx);
        // The first read can't reach objects that don't exist yet, so the field is queued with the
        // address of its JSON value and the place to report. A null fileRoot marks it as written
        // in this very file.
        if (field->refersToObjects)
            scope.pending.push_back({target, field, &value, ctx.pointer(), {}, nullptr, {}});
    }
}

// Makes a fresh copy of the template, queues its waiting fields, sets the use's own properties and
// then applies each override. Where two of these touch the same value, the later one wins.
std::unique_ptr<SceneObject> ObjectBuilder::buildTemplateUse(const Json& decl, ReadContext& ctx,
                                                             FileScope& scope) {
    checkKeys(decl, kTemplateUseKeys, "a template use", ctx);
    const std::string usePointer = ctx.pointer();
    const Json& nameValue = decl["template"];
    if (!nameValue.is_string()) {
        auto step = ctx.at("template");
        ctx.expected("a template name", nameValue);
        return placeholder(decl, "");
    }
    const auto& templateName = nameValue.get_ref<const std::string&>();
    const Template* t = scenes().findTemplate(templateName);
    std::unique_ptr<SceneObject> instance;
    {
        auto step = ctx.at("template");
        if (t == nullptr) {
            ctx.error("unknown template \"" + templateName + "\" (no templates/" + templateName + ".json)");
        } else if (t->state_ == Template::State::Building) {
            // With a using b and b using a, building a reaches b, which finds a still Building and
            // stops here instead of recursing without end.
            ctx.error("template \"" + templateName + "\" is used inside itself");
        } else {
            std::vector<FileScope::Pending> forScene;
            instance = buildTemplate(*t, ctx.errors(), &forScene);
            if (instance == nullptr) ctx.error("template \"" + templateName + "\" has errors");
            // Before the overrides' own fields, so an override still has the last word.
            for (FileScope::Pending& field : forScene) {
                // Overwritten at each level on the way up: for a template inside a template, the
                // use in the outermost file is the one that counts.
                field.usePointer = usePointer;
                scope.pending.push_back(std::move(field));
            }
        }
    }
    if (instance == nullptr) return placeholder(decl, templateName);

    applyProperties(decl, *instance, ctx, true);
    auto overrides = decl.find("overrides");
    if (overrides == decl.end()) return instance;
    auto step = ctx.at("overrides");
    if (!overrides->is_object()) {
        ctx.expected("an object of \"path\": changes", *overrides);
        return instance;
    }
    std::unordered_set<const SceneObject*> seen;
    for (const auto& [path, change] : overrides->items()) {
        auto item = ctx.at(path);
        SceneObject* target = instance->findChild(path);
        if (target == nullptr) {
            ctx.error("no object \"" + path + "\" in template \"" + templateName + "\"");
            continue;
        }
        // A second change to the same object could rewrite a list another one is resolving.
        if (!seen.insert(target).second) {
            ctx.error("\"" + path + "\" names an object another override already changes");
            continue;
        }
        applyOverride(change, *target, path, ctx, scope);
    }
    return instance;
}

// Changes components the template already has; it neither attaches nor removes any. A bad entry is
// reported and skipped, and the ones after it still apply.
void ObjectBuilder::applyOverride(const Json& change, SceneObject& target, std::string_view path,
                                  ReadContext& ctx, FileScope& scope) {
    if (!change.is_object()) return ctx.expected("an object with the changes", change);
    checkKeys(change, kOverrideKeys, "an override", ctx);
    applyProperties(change, target, ctx, true);
    auto it = change.find("components");
    if (it == change.end()) return;
    auto step = ctx.at("components");
    if (!it->is_array()) return ctx.expected("a list of components", *it);
    for (std::size_t i = 0; i < it->size(); ++i) {
        auto item = ctx.at(i);
        const Json& decl = (*it)[i];
        if (!decl.is_object()) {
            ctx.expected("a component {\"type\": ..., fields...}", decl);
            continue;
        }
        auto typeIt = decl.find("type");
        if (typeIt == decl.end() || !typeIt->is_string()) {
            ctx.error("expected a \"type\": a component type name");
            continue;
        }
        const auto& typeName = typeIt->get_ref<const std::string&>();
        const ComponentType* type = registry_->find(typeName);
        if (type == nullptr) {
            auto at = ctx.at("type");
            ctx.error("unknown component type \"" + typeName + "\"");
            continue;
        }
        Component* component = nullptr;
        for (const auto& c : target.components()) {
            // Compares the exact type, so a component of a derived class doesn't match. With two
            // of the same type on the object, the first is the one changed.
            if (std::type_index(typeid(*c)) == type->type) {
                component = c.get();
                break;
            }
        }
        if (component == nullptr) {
            ctx.error("no " + typeName + " component on \"" + std::string(path) + "\" to change");
            continue;
        }
        // Queued in the scope of the file that uses the template, so object paths in an override
        // start from that file, not from the template's root.
        readComponentFields(decl, *component, *type, ctx, scope);
    }
}

// Runs the second pass over the queue in order, since the last value read into a field is the one
// that stays. For a template on its own, fields that need the scene move to forScene instead. The
// queue ends empty, and the context gets back its pointer and the Values pass.
void ObjectBuilder::resolve(FileScope& scope, ReadContext& ctx) {
    const std::string pointer = ctx.pointer();
    ctx.setPass(ReadContext::Pass::References);
    // Once a field waits for the scene, the values written over it later wait too, so the last
    // one written is still the one that stays.
    std::set<std::pair<const void*, const FieldEntry*>> waiting;
    const auto leaveForScene = [&](FileScope::Pending& p) {
        waiting.emplace(p.target, p.entry);
        // A field written in this file gets its starting root and template name now; one from an
        // inner template already has those of its own copy, which its paths depend on.
        if (p.fileRoot == nullptr) {
            p.fileRoot = scope.root();
            p.templateName = scope.templateName();
        }
        scope.forScene.push_back(std::move(p));
    };
    // A template's value the scene writes over is still read (a record keeps what the later
    // value leaves out), but what it cannot find is no longer the scene's problem.
    std::map<std::pair<const void*, const FieldEntry*>, std::size_t> lastWrite;
    // Later positions overwrite earlier ones. If a template sets a field at 0 and an override sets
    // it again at 3, the map holds 3, so 0 is read without reporting.
    for (std::size_t i = 0; i < scope.pending.size(); ++i)
        lastWrite[{scope.pending[i].target, scope.pending[i].entry}] = i;
    for (std::size_t i = 0; i < scope.pending.size(); ++i) {
        FileScope::Pending& p = scope.pending[i];
        const bool fromTemplate = p.fileRoot != nullptr;
        if (scope.sceneRoots() == nullptr && (fromTemplate || waiting.contains({p.target, p.entry}))) {
            leaveForScene(p);
            continue;
        }
        if (fromTemplate) {
            const bool writtenOver = lastWrite[{p.target, p.entry}] != i;
            resolveFromTemplate(p, *scope.sceneRoots(), writtenOver ? nullptr : &ctx);
            continue;
        }
        ctx.setPointer(p.pointer);
        p.entry->read(p.target, *p.value, ctx);
        // Asked after each read, which also clears the flag, so one field's waiting path doesn't
        // count against the next.
        if (scope.takeWaiting()) leaveForScene(p);
    }
    scope.pending.clear();
    ctx.setPass(ReadContext::Pass::Values);
    ctx.setPointer(pointer);
}

// For fields whose tree was built before the scene's roots were at hand: reads them all against
// those roots and empties the list, so they are resolved once.
void ObjectBuilder::resolveForScene(std::vector<FileScope::Pending>& fields, const FileScope::Roots& roots,
                                    ReadContext& ctx) {
    const std::string pointer = ctx.pointer();
    for (const FileScope::Pending& p : fields) resolveFromTemplate(p, roots, &ctx);
    fields.clear();
    ctx.setPointer(pointer);
}

// With roots at hand waitsForScene returns false, so a "/" path that leads nowhere is an error
// now. A null report still reads the value and drops only the messages.
void ObjectBuilder::resolveFromTemplate(const FileScope::Pending& field, const FileScope::Roots& roots,
                                        ReadContext* report) {
    // Read as the template file wrote it, its own paths from its copy's root...
    FileScope lookup(*world_, field.fileRoot, field.templateName, &roots);
    std::vector<std::string> errors;
    ReadContext inTemplate(errors, {}, &lookup);
    inTemplate.setPass(ReadContext::Pass::References);
    inTemplate.setPointer(field.pointer);
    field.entry->read(field.target, *field.value, inTemplate);
    // ...but reported where the scene uses it: the template alone cannot know the scene.
    if (report == nullptr) return;
    report->setPointer(field.usePointer);
    for (const std::string& line : errors)
        report->error("template \"" + field.templateName + "\", field " + line);
}

// Builds one new copy and records the outcome in the template's state. Once it is Broken, calls
// here repeat the stored errors without building. Good is not a cache: the next use builds again
// from the declaration.
std::unique_ptr<SceneObject> ObjectBuilder::buildTemplate(const Template& t, std::vector<std::string>& errors,
                                                          std::vector<FileScope::Pending>* forScene) {
    if (t.state_ == Template::State::Broken) {
        errors.insert(errors.end(), t.errors_.begin(), t.errors_.end());
        return nullptr;
    }
    if (t.state_ == Template::State::Building) return nullptr;
    t.state_ = Template::State::Building;
    std::vector<std::string> own;
    std::vector<FileScope::Pending> waiting;
    std::unique_ptr<SceneObject> root =
        buildDeclaration(t.declaration_, t.displayFile_, t.name_, own, &waiting);
    if (!own.empty()) {
        t.state_ = Template::State::Broken;
        t.errors_ = own;
        errors.insert(errors.end(), own.begin(), own.end());
        // The waiting list is dropped with the tree, since its entries point at components that
        // are destroyed here.
        return nullptr;
    }
    t.state_ = Template::State::Good;
    if (forScene != nullptr)
        forScene->insert(forScene->end(), std::make_move_iterator(waiting.begin()),
                         std::make_move_iterator(waiting.end()));
    return root;
}

// Returns a tree even when there were errors, so the caller must check the list, as buildTemplate
// does.
std::unique_ptr<SceneObject> ObjectBuilder::buildDeclaration(const Json& decl, const std::string& displayFile,
                                                             std::string_view defaultName,
                                                             std::vector<std::string>& errors,
                                                             std::vector<FileScope::Pending>* forScene) {
    FileScope scope(*world_, static_cast<SceneObject*>(nullptr), std::string(defaultName));
    ReadContext ctx(errors, displayFile, &scope);
    std::unique_ptr<SceneObject> root = buildObject(decl, ctx, scope, defaultName);
    // Has to come before resolve: until now the scope had no root, so findObject could not answer
    // the file's own paths, and leaveForScene stamps this root on waiting fields.
    scope.setRoot(root.get());
    resolve(scope, ctx);
    if (forScene != nullptr)
        forScene->insert(forScene->end(), std::make_move_iterator(scope.forScene.begin()),
                         std::make_move_iterator(scope.forScene.end()));
    return root;
}

}  // namespace ys
