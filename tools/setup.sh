# Shared by tools/play and tools/test: installs the Debian packages the build needs, but only
# when one is missing, so a second run starts at once.
# shellcheck shell=bash

YEARSHOT_PACKAGES=(cmake g++ pkg-config libsdl2-dev libbullet-dev libsqlite3-dev nlohmann-json3-dev
  libstb-dev libglm-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
  libgl1-mesa-dri libegl-dev libgles-dev python3-jsonschema)

# Installs the given packages (the build's when none are given) that are missing.
yearshot_install_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${YEARSHOT_PACKAGES[@]}")
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "== packages: all present"
    return 0
  fi
  echo "== packages: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The sanitizer builds use clang, which has the sanitizers' runtimes in libclang-rt-14-dev.
YEARSHOT_CLANG_PACKAGES=(clang-14 libclang-rt-14-dev)

yearshot_install_clang() {
  yearshot_install_packages "${YEARSHOT_CLANG_PACKAGES[@]}"
}

# The batched presets (ci, asan, tsan) build with Ninja, which starts a target's compiles while
# the libraries it links are still building, and link with lld.
YEARSHOT_BATCHED_PACKAGES=(ninja-build lld)

# Configures a preset (extra ARGS go to CMake), installing what the batched presets need.
yearshot_configure() {
  local preset=$1
  shift
  local fresh=()
  case "$preset" in
    ci | asan | tsan)
      yearshot_install_packages "${YEARSHOT_BATCHED_PACKAGES[@]}"
      # Their folders were once made with Makefiles; CMake keeps a folder's generator for good.
      grep -qs '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "build/$preset/CMakeCache.txt" && fresh=(--fresh)
      ;;
  esac
  cmake --preset "$preset" "${fresh[@]}" "$@" >/dev/null
}

yearshot_build() {
  local preset=$1
  shift
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  yearshot_configure "$preset"
  cmake --build --preset "$preset" -j "$jobs" "$@"
}

# The fuzz targets need clang with libFuzzer; only tools/fuzz asks for them, so the normal
# build never needs clang.
YEARSHOT_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

yearshot_install_fuzz_packages() {
  local missing=()
  local p
  for p in "${YEARSHOT_FUZZ_PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "== fuzz packages: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
