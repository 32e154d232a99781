#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (offscreen).
#   ./test.sh              build/ as usual
#   ./test.sh --sanitize   build-sanitize/ with AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

sanitize=0
for arg in "$@"; do
    case "$arg" in
    --sanitize) sanitize=1 ;;
    -h | --help)
        sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "test.sh: unknown option $arg (try --help)" >&2
        exit 2
        ;;
    esac
done

if [ "$sanitize" = 1 ]; then
    source scripts/sanitize.sh
    q3l_install_sanitizer_deps
    q3l_build_sanitized
    cd "$Q3L_SANITIZE_DIR"
else
    q3l_install_deps
    q3l_build
    cd build
fi
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 900
