#!/usr/bin/env bash
# A window decides nothing about the database: no source that uses Qt's widgets includes the
# gateway; it calls a model, and the model calls the gateway.
set -euo pipefail
cd "$1"
widgets='^#include <Q[A-Za-z]*(Widget|Dialog|Window|Edit|Box|Button|Label|Layout|View|Menu|Bar)>'
bad=()
while IFS= read -r file; do
    if grep -Eq "$widgets" "$file" && grep -q '^#include "gateway/' "$file"; then
        bad+=("$file")
    fi
done < <(git ls-files 'server/*.cpp' 'server/*.h')
if [ ${#bad[@]} -gt 0 ]; then
    echo "Widget sources that include the gateway (move the calls into a model):" >&2
    printf '%s\n' "${bad[@]}" >&2
    exit 1
fi
