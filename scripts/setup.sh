#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and builds.
# Usage: scripts/setup.sh [build-dir] [extra cmake args...]
#   BUILD_TYPE (default RelWithDebInfo), SANITIZE=ON for AddressSanitizer + UBSan,
#   TARGETS="runner gamepack" to build only those targets (default: everything),
#   JOBS=N to build with N parallel jobs (default: one per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
shift || true

packages=(
  build-essential cmake ninja-build pkg-config ccache
  zlib1g-dev
  libjpeg62-turbo-dev libpng-dev libgif-dev libsdl2-image-dev libtiff-dev libwmf-dev
  fonts-urw-base35
  libemf2svg-dev librsvg2-dev libxpm-dev libpango1.0-dev
  libsdl2-dev libx11-dev
  libxtst-dev libxrandr-dev
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
  libopenal-dev
  libsndfile1-dev libmpg123-dev libfluidsynth-dev timgm6mb-soundfont
  libffi-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libwebkit2gtk-4.1-dev
  libcups2-dev cups-daemon cups-client
  libimgui-dev
  libsimpleini-dev
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  love
  liblua5.4-dev
  pngcheck xvfb jwm libsdl2-image-tests
  ffmpeg libxtst-dev
  iproute2
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
)
# The libFuzzer targets (-DRUNNER_FUZZ=ON) are built by clang with its runtimes.
case " $* " in
  *" -DRUNNER_FUZZ=ON "*)
    packages+=(clang libclang-rt-14-dev)
    export CC=${CC:-clang} CXX=${CXX:-clang++} ;;
esac

echo "setup: checking ${#packages[@]} Debian packages"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  echo "setup: packages installed"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
echo "setup: configuring $build (${BUILD_TYPE:-RelWithDebInfo}, sanitizers ${SANITIZE:-OFF})"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DSANITIZE="${SANITIZE:-OFF}" \
  "${launcher[@]}" "$@" >/dev/null
targets=()
for t in ${TARGETS:-}; do targets+=(--target "$t"); done
jobs=${JOBS:-$(nproc)}
echo "setup: building ${TARGETS:-everything} with $jobs jobs$(case "${TARGETS:-}" in
  "") echo " (the first build of everything takes about 2 minutes on 8 free cores, 20 on 3 busy ones)" ;;
  "runner gamepack" | "gamepack runner") echo " (their first build takes about 1 minute on 8 free" \
    "cores, 4 on 3 busy ones)" ;; esac)"
cmake --build "$build" -j "$jobs" "${targets[@]}"
echo "setup: built into $build (runner and gamepack in $build/bin)"
