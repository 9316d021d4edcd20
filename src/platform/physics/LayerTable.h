#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/physics/LayerMask.h"

namespace ys {

/// Which layers meet: colliders on layers that don't meet give no contact, no trigger enter and
/// no swept hit. Read from assets/physics.json:
///
///     {"names": {"7": "StartArea", "10": "CuttableEnemy"}, "ignore": [[8, 8], [8, 12]]}
///
/// `names` documents the layers; `ignore` lists the pairs that don't meet (in either order).
/// Every pair not listed meets.
class LayerTable {
  public:
    /// Every layer meets every layer.
    LayerTable();

    [[nodiscard]] bool meets(int a, int b) const;
    /// The layers that meet `layer`.
    [[nodiscard]] LayerMask maskOf(int layer) const;
    void setMeets(int a, int b, bool meet);
    /// The name given in the file, or empty.
    [[nodiscard]] const std::string& name(int layer) const;

    /// Reads a table; problems go to `errors` as "file:pointer: message" lines and leave the
    /// affected entries at their defaults.
    static LayerTable parse(const std::string& text, const std::string& displayFile,
                            std::vector<std::string>& errors);
    /// Reads a file; a missing file is an error line too.
    static LayerTable load(const std::filesystem::path& file, const std::string& displayFile,
                           std::vector<std::string>& errors);

    friend bool operator==(const LayerTable&, const LayerTable&) = default;

  private:
    std::array<std::uint32_t, 32> masks_{};
    std::array<std::string, 32> names_;
};

}  // namespace ys
