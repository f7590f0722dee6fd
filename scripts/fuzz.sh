#!/usr/bin/env bash
# Fuzzes one core reader for a while:
#   scripts/fuzz.sh TARGET [MINUTES] [libFuzzer options...]
# TARGET: placeholders, template or number; MINUTES: 10 unless given.
# Builds the clang tree build/fuzz first. Inputs that reach new code are kept
# in build/fuzz/tests/fuzz/TARGET-corpus (CTest's short pass starts from
# them too); an input that crashes or breaks a checked property is written to
# tests/fuzz/TARGET/regressions/, which CTest replays on every run: fix the
# fault, keep the input.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
    sed -n '2,9s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi
target=$1
minutes=${2:-10}
shift $(($# >= 2 ? 2 : 1))
[ -f "tests/fuzz/fuzz_$target.cpp" ] || { echo "no fuzz target \"$target\"" >&2; exit 2; }

. scripts/deps.sh
tiravo_build build/fuzz "fuzz_$target" -DCMAKE_CXX_COMPILER=clang++ -DTIRAVO_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo

seeds=("tests/fuzz/$target/corpus")
[ -d "tests/fuzz/$target/regressions" ] && seeds+=("tests/fuzz/$target/regressions")
[ "$target" = template ] && seeds+=(reports)
work=build/fuzz/tests/fuzz/$target-corpus
# AddressSanitizer's allocator keeps freed memory: about 1 GB after ten
# minutes without any leak, hence the generous limit.
mkdir -p "$work" "tests/fuzz/$target/regressions"
exec "build/fuzz/bin/fuzz_$target" -max_total_time=$((minutes * 60)) -timeout=20 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="tests/fuzz/$target/regressions/" \
    "$@" "$work" "${seeds[@]}"
