#!/usr/bin/env bash
# Builds the Debian package of Q3L Tools (q3l-tools, q3l-sim, desktop entry, icon) into build/
# and prints its path. Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
# dpkg-shlibdeps (dpkg-dev) turns the libraries the programs link into package dependencies.
q3l_install_deps dpkg-dev file
q3l_build
cd build
rm -f q3l-tools_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
deb=$(ls -1 q3l-tools_*.deb | head -n 1)
echo "$PWD/$deb"
