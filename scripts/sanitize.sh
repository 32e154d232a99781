# Sourced by test.sh and scripts/fuzz.sh (after scripts/deps.sh): one build of the whole project
# with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/, instrumented for
# libFuzzer coverage too, so that the tests and the fuzz targets share it.

Q3L_SANITIZE_DIR=build-sanitize

# clang's sanitizer and libFuzzer runtimes, and llvm-symbolizer for readable reports.
q3l_install_sanitizer_deps() {
    q3l_install_deps libclang-rt-dev llvm "$@"
}

# Configures and builds build-sanitize; arguments are passed to cmake --build (targets).
q3l_build_sanitized() {
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    # -fno-sanitize=function: clang 14 cannot build that check into coroutines.
    local flags="-fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    flags+=" -fsanitize=fuzzer-no-link"
    cmake -S . -B "$Q3L_SANITIZE_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DQ3L_FUZZ=ON >/dev/null
    cmake --build "$Q3L_SANITIZE_DIR" -j2 "$@"
}

# Any report fails the run; reports name files and lines.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
