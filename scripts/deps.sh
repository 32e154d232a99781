# Sourced by run.sh and test.sh: installs the Debian packages the build and the tests need.
# Usage: q3l_install_deps [extra packages...]

q3l_install_deps() {
    local packages=(cmake ninja-build clang g++ pkg-config python3 qt6-base-dev qt6-serialport-dev qcoro-qt6-dev
        qt6-multimedia-dev fonts-noto-cjk "$@")
    local missing=()
    local p
    for p in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# Built with clang: GCC 12 miscompiles some coroutine calls (an aggregate temporary passed
# to a coroutine inside a co_await is released twice).
q3l_build() {
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
    cmake --build build -j2
}
