# The CI builds read the standard, JSON, GLM and test headers once for each group of programs
# compiled alike (the tests of a layer, the fuzz replays, the benchmarks) instead of once per
# program: reading them was a third of a test program's compile. The libraries are a batch each,
# with nothing to share. Developers' presets leave this off, as they leave off batching.
option(YEARSHOT_PCH "Precompile the third-party headers once per group of targets compiled alike" OFF)

set(YEARSHOT_PCH_HEADERS
  <algorithm> <array> <chrono> <cmath> <cstdint> <cstdlib> <filesystem> <fstream> <functional>
  <limits> <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view>
  <unordered_map> <utility> <vector>
  <glm/glm.hpp> <glm/gtc/matrix_transform.hpp> <nlohmann/json.hpp>)
set(YEARSHOT_PCH_TEST_HEADERS ${YEARSHOT_PCH_HEADERS} <gmock/gmock.h> <gtest/gtest.h>)

# Makes NAME, a target that compiles only the headers, for a group of targets whose compile lines
# are the same (the caller gives NAME the group's flags); yearshot_use_pch(TARGET NAME) then
# shares its header with each of the group. A precompiled header only serves a compile line like
# the one that made it, so each kind of compile line has a group of its own.
function(yearshot_pch_group name)
  if(NOT YEARSHOT_PCH)
    return()
  endif()
  set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// Compiles the shared precompiled header.\n")
  add_library(${name} OBJECT ${anchor})
  target_precompile_headers(${name} PRIVATE ${ARGN})
  set_source_files_properties(${anchor} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

function(yearshot_use_pch target name)
  if(YEARSHOT_PCH)
    target_precompile_headers(${target} REUSE_FROM ${name})
  endif()
endfunction()
