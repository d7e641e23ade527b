#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 30), starting from the seed corpus the fixture builder writes and the checked-in corpus
# of past findings (fuzz/corpus/<target>/). Fails on any finding; the crashing input is left in
# build/fuzz/findings/, to be minimised and added to the checked-in corpus with its fix.
set -euo pipefail
seconds=${1:-30}
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTARNWICK_FUZZ=ON -DTARNWICK_BUILD_APP=OFF > "$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
targets=$(cd fuzz && ls Fuzz*.cpp | sed 's/\.cpp$//')
cmake --build "$build" -j "$(nproc)" --target tarnwick_fuzz_seeds $targets
rm -rf "$build/seeds"
"$build/fuzz/tarnwick_fuzz_seeds" "$build/seeds"
mkdir -p "$build/findings"
for target in $targets; do
    mkdir -p "$build/corpus/$target"
    checked_in=()
    [ -d "fuzz/corpus/$target" ] && checked_in=("fuzz/corpus/$target")
    echo "fuzz: $target for ${seconds}s"
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/findings/$target-" -print_final_stats=0 \
        "$build/corpus/$target" "$build/seeds/$target" "${checked_in[@]}" 2>"$build/$target.log" ||
        { tail -n 60 "$build/$target.log"; echo "fuzz: $target found a failure"; exit 1; }
    grep -E '^Done [0-9]+ runs' "$build/$target.log" | tail -n 1 || true
done
echo "fuzz: no findings"
