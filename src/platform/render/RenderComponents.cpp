/*
 * Hands the registry the render component types, each with its name as a string. Scene entries
 * such as "type": "MeshRenderer" use that string, so changing one breaks scenes that name it.
 */
#include "platform/render/RenderComponents.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/WorldBend.h"
#include "platform/scene/ComponentRegistry.h"

namespace ys {

void registerRenderComponents(ComponentRegistry& registry) {
    registry.add<MeshFilter>("MeshFilter");
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<Camera>("Camera");
    registry.add<Light>("Light");
    registry.add<WorldBend>("WorldBend");
}

}  // namespace ys
