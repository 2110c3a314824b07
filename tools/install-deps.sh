#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need (skips what is present).
# With --fuzz also clang and its libFuzzer runtime, for fuzz/run.sh.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    juce-modules-source
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libgl1-mesa-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libebur128-dev libsoxr-dev lv2-dev
    libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
    fonts-roboto-unhinted
    libgtest-dev libbenchmark-dev
    jalv jackd2 lilv-utils
    help2man dpkg-dev file ccache
    slurm-wlm munge
    xvfb xauth x11-utils imagemagick
)
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "All build dependencies are installed."
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
