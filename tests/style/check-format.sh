#!/usr/bin/env bash
# Every C++ file that git tracks is formatted as .clang-format says; prints the files that are not.
set -euo pipefail
cd "$1"
command -v clang-format >/dev/null || { echo "clang-format not found: install it (scripts/deps.sh)" >&2; exit 1; }
bad=$(git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
    echo "Not formatted (run clang-format -i on them):" >&2
    echo "$bad" >&2
    exit 1
fi
