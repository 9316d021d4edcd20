/*
 * Makes copies of a template: buildCopy builds a detached object tree from the declaration, and
 * the instantiate forms hang it under a parent or among the scene's roots. A failed build still
 * yields an object, so both forms can use the result without a check.
 */
#include "platform/scene/Template.h"

#include "platform/core/Log.h"
#include "platform/core/SceneGraph.h"
#include "platform/scene/ObjectBuilder.h"
#include "platform/scene/SceneHost.h"

namespace ys {

Template::Template(std::string name, std::filesystem::path file, std::string displayFile)
    : name_(std::move(name)), file_(std::move(file)), displayFile_(std::move(displayFile)) {}

std::unique_ptr<SceneObject> Template::buildCopy(SceneHost& world) const {
    std::vector<std::string> errors;
    ObjectBuilder builder(world);
    std::vector<FileScope::Pending> forScene;
    std::unique_ptr<SceneObject> root = builder.buildTemplate(*this, errors, &forScene);
    if (root != nullptr) {
        // A copy made while the game runs joins the scene that is loaded now.
        ReadContext ctx(errors, displayFile_);
        // Paths that lead from the scene's roots were set aside in forScene, as the template alone
        // cannot resolve them. An error here does not discard the copy.
        builder.resolveForScene(forScene, world.graph().roots(), ctx);
        if (!errors.empty() && !sceneErrorsLogged_) {
            sceneErrorsLogged_ = true;
            for (const std::string& line : errors) log::line(line);
        }
        return root;
    }
    if (!errorsLogged_) {
        errorsLogged_ = true;
        for (const std::string& line : errors) log::line(line);
        log::line("template \"" + name_ + "\" is broken: its copies are empty objects");
    }
    return world.graph().newDetachedObject(name_);
}

SceneObject& Template::instantiate(SceneHost& world, SceneObject* parent) const {
    std::unique_ptr<SceneObject> root = buildCopy(world);
    if (parent != nullptr) return parent->adoptChild(std::move(root));
    return world.graph().addRoot(std::move(root), true);
}

SceneObject& Template::instantiate(SceneHost& world, const Vec3& position, const Quat& rotation,
                                   SceneObject* parent) const {
    std::unique_ptr<SceneObject> root = buildCopy(world);
    // Placed before it goes live, so `created` hooks already see the final pose.
    Transform& t = root->transform();
    if (parent != nullptr) {
        // The pose is given in world space but stored relative to the parent. Under an unrotated,
        // unscaled parent at (10, 0, 0), position (12, 0, 0) becomes local (2, 0, 0).
        t.setLocalPosition(parent->transform().inverseTransformPoint(position));
        t.setLocalRotation(glm::inverse(parent->transform().rotation()) * rotation);
        return parent->adoptChild(std::move(root));
    }
    t.setLocalPosition(position);
    t.setLocalRotation(rotation);
    return world.graph().addRoot(std::move(root), true);
}

}  // namespace ys
