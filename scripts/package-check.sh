#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get (which brings its dependencies), starts
# both programs from the installed paths, and removes the package again. Run by CI after the
# tests; needs root or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(scripts/package.sh | tail -n 1)
version=$(dpkg-deb -f "$deb" Version)
echo "package: $deb (version $version)"
dpkg-deb -f "$deb" Depends

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$deb" >/dev/null
trap 'DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq q3l-tools >/dev/null || true' EXIT

fail() {
    echo "package check: $*" >&2
    exit 1
}

for path in /usr/bin/q3l-tools /usr/bin/q3l-sim /usr/share/applications/q3l-tools.desktop \
    /usr/share/icons/hicolor/scalable/apps/q3l-tools.svg; do
    dpkg -S "$path" >/dev/null 2>&1 || fail "$path is not installed by the package"
done

# CI has no display: the tool's window system is the offscreen one there.
tools_version=$(QT_QPA_PLATFORM=offscreen /usr/bin/q3l-tools --version 2>&1) || fail "q3l-tools --version failed: $tools_version"
echo "q3l-tools --version: $tools_version"
grep -q -- "$version" <<<"$tools_version" || fail "q3l-tools --version does not say $version"
sim_version=$(/usr/bin/q3l-sim --version 2>&1) || fail "q3l-sim --version failed: $sim_version"
grep -q -- "$version" <<<"$sim_version" || fail "q3l-sim --version does not say $version"
/usr/bin/q3l-sim --help >/dev/null 2>&1 || fail "q3l-sim --help failed"
echo "package check ok: q3l-tools $version installed, both programs started from /usr/bin"
