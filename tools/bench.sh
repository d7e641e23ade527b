#!/usr/bin/env bash
# Runs every benchmark in a release build and prints the table of ratios, then measures the open
# of a 1,000,000-object file and of bundles of it (core pass and `tarnwick-cli list`) as whole
# processes, with their peak memory beside the sizes they may hold.
set -euo pipefail
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_BUILD_BENCH=ON \
    -DTARNWICK_BUILD_APP=ON -DTARNWICK_SANITIZE=OFF > "$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target tarnwick_bench tarnwick_make_synthetic \
    tarnwick_open_probe tarnwick-cli

QT_QPA_PLATFORM=offscreen "$build/bench/tarnwick_bench" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_out="$build/results.json" \
    --benchmark_out_format=json
echo
python3 tools/bench_table.py "$build/results.json"

big="$build/million.assets"
"$build/bench/tarnwick_make_synthetic" 1000000 "$big"
echo
echo "Open of a 1,000,000-object file ($(stat -c %s "$big") bytes):"
echo "  core pass, rows kept: $("$build/bench/tarnwick_open_probe" "$big")"
/usr/bin/time -f "  tarnwick-cli list: %e s, peak %M KiB" "$build/tarnwick-cli" list "$big" > /dev/null
rm -f "$big"

# A bundle may peak at the file plus its unpacked data plus the rows.
for kind in lz4hc lzma; do
    bundle="$build/million.$kind.bundle"
    "$build/bench/tarnwick_make_synthetic" 1000000 "$bundle" "$kind"
    echo
    echo "Open of a 1,000,000-object $kind bundle ($(stat -c %s "$bundle") bytes):"
    echo "  core pass, rows kept: $("$build/bench/tarnwick_open_probe" "$bundle")"
    /usr/bin/time -f "  tarnwick-cli list: %e s, peak %M KiB" "$build/tarnwick-cli" list "$bundle" \
        > /dev/null
    rm -f "$bundle"
done
