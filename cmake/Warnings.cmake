# Strict warnings apply to our own targets only; third-party headers come in as system includes.
function(yearshot_strict_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
    -Wimplicit-fallthrough -Werror=return-type)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang takes a coroutine that starts itself over (a door's endless loop) for a recursion.
    target_compile_options(${target} PRIVATE -Wno-infinite-recursion)
  endif()
  if(YEARSHOT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
