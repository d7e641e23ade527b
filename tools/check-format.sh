#!/usr/bin/env bash
# Lists the tracked C++ files that clang-format would change and fails if there is any;
# `make format` formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format > /dev/null || { echo "format: clang-format is not installed"; exit 1; }
# clang-format fails on the first unformatted file but goes on checking the others.
status=0
report=$(git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror 2>&1) || status=$?
unformatted=$(sed -nE 's/^(.+):[0-9]+:[0-9]+: error: .*/\1/p' <<< "$report" | sort -u)
if [ -n "$unformatted" ]; then
    echo "Not formatted (run make format):"
    sed 's/^/  /' <<< "$unformatted"
    exit 1
fi
# A failure that names no file (a broken .clang-format, say) is shown as it is.
[ "$status" -eq 0 ] || { echo "$report"; exit 1; }
echo "format: clean"
