#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (offscreen).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
q3l_install_deps
q3l_build
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 900
