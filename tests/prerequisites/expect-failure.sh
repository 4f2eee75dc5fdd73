#!/usr/bin/env bash
# Runs a command that lacks one of its prerequisites and passes only when the command fails
# loudly: a non-zero exit that is not the skip code 77, and the expected message in its output.
#   expect-failure.sh [--hide TOOL] MESSAGE COMMAND [ARG...]
# --hide TOOL runs the command with a PATH in which TOOL cannot be found.
set -euo pipefail
hide=
if [ "$1" = --hide ]; then
    hide=$2
    shift 2
fi
message=$1
shift

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ -n "$hide" ]; then
    # the folders that hold TOOL give way to one folder of links to everything else in them
    mkdir "$scratch/bin"
    path=
    IFS=: read -ra dirs <<<"$PATH"
    for dir in "${dirs[@]}"; do
        if [ -e "$dir/$hide" ]; then
            find "$dir" -maxdepth 1 -mindepth 1 ! -name "$hide" -exec ln -sf -t "$scratch/bin" {} +
        else
            path=$path$dir:
        fi
    done
    export PATH=$path$scratch/bin
fi

status=0
"$@" >"$scratch/output" 2>&1 || status=$?
if [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || ! grep -qF -- "$message" "$scratch/output"; then
    echo "expected a failure saying \"$message\"; got exit status $status and:"
    cat "$scratch/output"
    exit 1
fi
echo "fails as it should (exit status $status): $message"
