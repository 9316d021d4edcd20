#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/scene/ValueCodec.h"

namespace ys {

/// A set of layers (0..31), one bit per layer: bit n set means layer n is in the set.
/// Scene files write it as an integer or as a list of layer numbers ("inGameEnemyLayerMask": [10]).
struct LayerMask {
    std::uint32_t bits = 0;

    constexpr LayerMask() = default;
    // Implicit both ways, so masks mix freely with plain integers in game code.
    constexpr LayerMask(std::uint32_t value) : bits(value) {}  // NOLINT(google-explicit-constructor)
    constexpr operator std::uint32_t() const { return bits; }  // NOLINT(google-explicit-constructor)

    /// Every layer.
    static constexpr LayerMask all() { return LayerMask(0xFFFFFFFFu); }
    /// Only `layer`; empty for a number outside 0..31.
    static constexpr LayerMask of(int layer) {
        return layer >= 0 && layer < 32 ? LayerMask(1u << static_cast<unsigned>(layer)) : LayerMask();
    }
    [[nodiscard]] constexpr bool contains(int layer) const { return (bits & of(layer).bits) != 0; }
};

template <>
struct ValueCodec<LayerMask> : PlainCodec<LayerMask> {
    static std::string describe() {
        return "a layer mask: an integer or a list of layer numbers from 0 to 31";
    }
    static void read(const nlohmann::json& j, LayerMask& out, ReadContext& ctx);
    static nlohmann::json write(const LayerMask& v) { return v.bits; }
};

}  // namespace ys
