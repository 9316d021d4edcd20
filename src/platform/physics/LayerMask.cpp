/*
 * Reads a layer mask from JSON: an unsigned number gives the bits, -1 gives every layer, and a
 * list sets one bit per entry. Each bad list entry is reported with its index, and `out` changes
 * only if the whole value is good.
 */
#include "platform/physics/LayerMask.h"

namespace ys {

void ValueCodec<LayerMask>::read(const nlohmann::json& j, LayerMask& out, ReadContext& ctx) {
    if (j.is_number_unsigned()) {
        const std::uint64_t value = j.get<std::uint64_t>();
        if (value > 0xFFFFFFFFu) return ctx.expected(describe(), j);
        out = LayerMask(static_cast<std::uint32_t>(value));
        return;
    }
    if (j.is_number_integer()) {
        // A signed integer here is negative: -1 is the usual way of writing "every layer".
        if (j.get<std::int64_t>() != -1) return ctx.expected(describe(), j);
        out = LayerMask::all();
        return;
    }
    if (!j.is_array()) return ctx.expected(describe(), j);
    LayerMask mask;
    bool good = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto& layer = j[i];
        if (!layer.is_number_integer() || layer.get<std::int64_t>() < 0 || layer.get<std::int64_t>() > 31) {
            auto step = ctx.at(i);
            ctx.expected("a layer number from 0 to 31", layer);
            good = false;
            continue;
        }
        // [1, 3] gives 2 | 8 = 10; a repeated layer changes nothing.
        mask.bits |= LayerMask::of(static_cast<int>(layer.get<std::int64_t>())).bits;
    }
    if (good) out = mask;
}

}  // namespace ys
