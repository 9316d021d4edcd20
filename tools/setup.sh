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

yearshot_build() {
  local preset=$1
  shift
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  cmake --preset "$preset" >/dev/null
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
