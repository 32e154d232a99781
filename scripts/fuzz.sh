#!/usr/bin/env bash
# Builds every libFuzzer target (clang, AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each for the given number of seconds (default 60), starting from the seeds in fuzz/corpus/.
# Prints executions and coverage per target. A crash or a broken property stops with status 1
# and leaves the input in build-sanitize/fuzz-findings/.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
case "$seconds" in
'' | *[!0-9]*)
    echo "usage: scripts/fuzz.sh [seconds]" >&2
    exit 2
    ;;
esac
source scripts/deps.sh
source scripts/sanitize.sh
q3l_install_sanitizer_deps

targets=(fuzz_reply fuzz_request_stream fuzz_reader_logic fuzz_text)
q3l_build_sanitized --target "${targets[@]}"

work="$Q3L_SANITIZE_DIR/fuzz-corpus"
findings="$Q3L_SANITIZE_DIR/fuzz-findings"
mkdir -p "$findings"
failed=0
summary=()
for target in "${targets[@]}"; do
    mkdir -p "$work/$target"
    cp -n fuzz/corpus/"$target"/* "$work/$target"/ 2>/dev/null || true
    log="$Q3L_SANITIZE_DIR/$target.log"
    status=0
    "$Q3L_SANITIZE_DIR/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/$target-" "$work/$target" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2}')
    features=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | awk '{print $2}')
    corpus=$(find "$work/$target" -type f | wc -l)
    line=$(printf '%-22s %12s executions  %6s edges  %7s features  %5s inputs' "$target" "${runs:-?}" "${cov:-?}" "${features:-?}" "$corpus")
    if [ "$status" -ne 0 ]; then
        line+="  FAILED (see $log)"
        failed=1
        tail -40 "$log" >&2
    fi
    summary+=("$line")
    echo "$line"
done
echo
echo "fuzzing, ${seconds} s per target:"
printf '  %s\n' "${summary[@]}"
exit "$failed"
