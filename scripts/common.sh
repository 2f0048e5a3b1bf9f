# Sourced by the other scripts: goes to the top of the tree and installs the Debian packages that are missing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

install_missing() {
    local package missing=() as_root=()
    for package in "$@"; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    ((EUID == 0)) || as_root=(sudo)
    echo "Installing ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -qq --no-install-recommends "${missing[@]}"
}

# configure PRESET
configure() {
    cmake --preset "$1" --log-level=WARNING >/dev/null
    if [[ $1 == release ]]; then ln -sf build/release/compile_commands.json .; fi
}

# build PRESET [TARGET]
build() {
    configure "$1"
    cmake --build --preset "$1" ${2:+--target "$2"}
}

install_missing g++ cmake ninja-build pkgconf \
    libboost-dev libexpat1-dev libfmt-dev libpugixml-dev libutf8proc-dev \
    libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils trash-cli
