# The CI builds compile sources in batches (CMake's unity build): the JSON, GLM and test headers
# are then read and their templates compiled once per batch instead of once per file, which
# more than halves a clean build. Developers' presets build file by file, so a file that
# forgets an include still fails there.
#
# A batch is one translation unit, so private helpers of the same name in two files of a batch
# collide. The files below share such names with a neighbour and are compiled on their own.
set(YEARSHOT_UNITY_ALONE
  src/combat/EnemyScript.cpp
  src/platform/data/Store.cpp
  src/platform/services/CrashReporting.cpp
  tests/app/CliTest.cpp
  tests/app/RecordedSessionGLTest.cpp
  tests/app/ScreenLayoutTest.cpp
  tests/app/ScreenshotCommandGLTest.cpp
  tests/app/ScriptedRunTest.cpp
  tests/platform/data/StoreTest.cpp
  tests/platform/render/RenderTargetGLTest.cpp
  tests/platform/render/RendererGLTest.cpp
  tests/platform/render/UiGLTest.cpp
  tests/rig/UpgradeFeedbackTest.cpp)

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
