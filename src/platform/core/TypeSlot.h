#pragma once

#include <cstdint>

namespace ys {

/// A small number for each type asked about, the same everywhere in the program, for tables
/// indexed by type that are read many times a frame (a World's systems, an object's component
/// look-ups). Comparing two of these is one instruction; comparing type_index values may
/// compare the types' names.
class TypeSlot {
  public:
    template <class T>
    [[nodiscard]] static std::uint32_t of() {
        static const std::uint32_t slot = next();
        return slot;
    }

  private:
    static std::uint32_t next();
};

}  // namespace ys
