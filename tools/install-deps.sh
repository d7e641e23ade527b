#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those still missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache clang clang-format libclang-rt-14-dev
    qt6-base-dev libgl-dev libastcenc-dev
    pkg-config liblz4-dev liblzma-dev zlib1g-dev libbrotli-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth imagemagick time
    python3 python3-pil python3-fonttools fonts-dejavu-core fonts-dejavu-extra etc1tool
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
