#include "platform/physics/ChainLink.h"

#include "platform/core/SceneObject.h"

namespace ys {

void recordChain(std::vector<ChainLink>& links, const SceneObject* from, const SceneObject* stop) {
    std::size_t n = 0;
    for (const SceneObject* o = from; o != nullptr && o != stop; o = o->parent(), ++n) {
        const Transform& t = o->transform();
        const std::uint64_t revision = t.worldRevision();
        // A link whose object still has the revision it was noted with has not moved, nor has
        // anything above it: the rest of the chain stands as noted. An animated limb is noted
        // every step; its unmoving ancestors need not be.
        if (n < links.size() && links[n].object == o && links[n].revision == revision) return;
        if (n == links.size()) links.emplace_back();
        links[n] = {o, t.localPosition(), t.localRotation(), t.localScale(), revision};
    }
    links.resize(n);
}

bool chainUnchanged(const std::vector<ChainLink>& links, const SceneObject* from, const SceneObject* stop) {
    const SceneObject* o = from;
    for (const ChainLink& link : links) {
        if (o != link.object) return false;
        const Transform& t = o->transform();
        // Most objects stood still: their world revision says so for them and all above them.
        if (t.worldRevision() == link.revision) return true;
        if (t.localPosition() != link.position || t.localRotation() != link.rotation ||
            t.localScale() != link.scale)
            return false;
        o = o->parent();
    }
    return o == stop;
}

}  // namespace ys
