# The CI builds compile sources in batches (CMake's unity build): the JSON, GLM and test headers
# are then read and their templates compiled once per batch instead of once per file, which
# more than halves a clean build. Developers' presets build file by file, so a file that
# forgets an include still fails there.
#
# A batch is one translation unit, so private helpers of two files of a target must have
# different names: CI batches whole targets, so any two files of a target meet. The file below
# is compiled on its own all the same: the implementation macros it defines for stb would stay
# defined for the files after it, and their include of stb_image.h would compile stb again.
set(YEARSHOT_UNITY_ALONE
  src/platform/render/StbImpl.cpp)

# Called once every target is defined: source properties belong to the folder that adds them.
function(yearshot_unity_alone)
  if(NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  set(alone "")
  foreach(file ${YEARSHOT_UNITY_ALONE})
    list(APPEND alone ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  set(folders ${CMAKE_SOURCE_DIR})
  if(YEARSHOT_BUILD_TESTS)
    list(APPEND folders ${CMAKE_SOURCE_DIR}/tests)
  endif()
  set_source_files_properties(${alone} DIRECTORY ${folders} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
