#!/usr/bin/env bash
# Prices durations through the automation client, the way a club's script would: register the
# module in a throw-away class registry, create Tarif objects by ProgID, read what comes back.
#   zkauto_prices.sh ZKAUTO MODULE PRICE_WEEK_SCRIPT
set -euo pipefail
zkauto=$1
module=$2
price_week=$3
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME
trap 'rm -rf "$XDG_DATA_HOME"' EXIT
failures=0

"$zkauto" --register "$module"

expect() {  # expect WANTED STATEMENT... : one object, the statements in order
    local wanted=$1 actual
    shift
    if ! actual=$("$zkauto" ZKresource.Tarif "$@" 2>&1); then
        echo "FAIL: $* ended with an error: $actual"
        failures=$((failures + 1))
    elif [ "$actual" != "$wanted" ]; then
        echo "FAIL: $*"
        echo "  wanted: $wanted"
        echo "  got:    $actual"
        failures=$((failures + 1))
    fi
}

expect_error() {  # expect_error CODE TEXT PROGID STATEMENT...
    local code=$1 text=$2 output status=0
    shift 2
    output=$("$zkauto" "$@" 2>&1 >/dev/null) || status=$?
    if [ "$status" -eq 0 ] || [[ "$output" != *"$code"* ]] || [[ "$output" != *"$text"* ]]; then
        echo "FAIL: $* should fail with $code ($text), got status $status: $output"
        failures=$((failures + 1))
    fi
}

day='DurationAdd(08:00, 2, 20:00, 2, 60, 0, 0, day)'
friday=('DurationAdd(12:00, 5, 23:00, 5, 60, 0, 0, A)' 'DurationAdd(18:00, 5, 20:00, 5, 30, 0, 5, B)')
packet='DurationAdd(10:00, 6, 12:00, 6, 100, 1, 0, "Morning, two hours")'

# 2026-12-15 is a Tuesday, 2026-12-18 a Friday, 2026-12-19 a Saturday.
expect 90 "$day" 'CalculateCost(2026-12-15 10:00, 2026-12-15 11:30)'
expect 0 'DurationAdd(08:00, 2, 08:00, 2, 60, 0, 0, empty)' 'CalculateCost(2026-12-15 07:00, 2026-12-15 09:00)'
expect 180 "${friday[@]}" 'CalculateCost(2026-12-18 17:00, 2026-12-18 21:00)'
expect 90 "${friday[@]}" 'CalculateCost(2026-12-18 17:00, 2026-12-18 19:00)'
expect 100 "$packet" 'CalculateCost(2026-12-19 09:00, 2026-12-19 13:00)'
expect 0 "$packet" 'CalculateCost(2026-12-19 10:30, 2026-12-19 13:00)'
expect '<Morning, two hours>' "$packet" 'GetDurationsVariants(2026-12-19 11:00)'
expect '' "$packet" 'GetDurationsVariants(2026-12-19 10:00)'
expect $'1899-12-30 10:00:00\t1899-12-30 12:00:00\t6\t6\t100' "$packet" \
    'GetDurationDetails("Morning, two hours", 2026-12-19 11:00, &, &, &, &, &)'
expect '2026-12-15 10:00:00' "$day" 'CalculateTimeEnd(2026-12-15 10:00, 0)'
expect '2026-12-15 10:30:00' "$day" 'CalculateTimeEnd(2026-12-15 10:00, 30)'
expect $'1899-12-30 00:00:00\t0' "$day" 'CalcCost(2026-12-15 10:00, &, &, 1)'
expect 600 "$day" 'CalculateCost(2026-12-15 10:00, 2026-12-16 11:30)'
expect 600 "$day" 'CalculateCost(2026-12-15 10:00, 2026-12-23 11:30)'
expect $'Night\n2.5' 'Name=Night' 'RoundMoney=2.5' Name RoundMoney

computer=$("$zkauto" ZKresource.Computer 'IPAddress=10.0.0.7' 'ExecCommand(reboot)' IPAddress State)
[ "$computer" = $'10.0.0.7\n0' ] || {
    echo "FAIL: the Computer object gave: $computer"
    failures=$((failures + 1))
}

expect_error 0x800401F3 'ZKresource.Nothing' ZKresource.Nothing Name
expect_error 0x80020006 'unknown name' ZKresource.Tarif Nope
expect_error 0x80020005 'argument 1' ZKresource.Tarif 'CalculateCost(soon, 2026-12-15 10:00)'
expect_error 0x8002000E 'wrong number' ZKresource.Tarif 'CalculateCost(2026-12-15 10:00)'
expect_error 0x80070057 'invalid argument' ZKresource.Tarif 'DurationAdd(08:00, 9, 20:00, 2, 60, 0, 0, x)'
expect_error 'usage' 'zkauto' --bogus

# The example in docs/ prices a week of sessions from Python.
week=$(python3 "$price_week" --zkauto "$zkauto")
if [[ "$week" != *"week total"*"1105.00"* ]]; then
    echo "FAIL: the week's example priced: $week"
    failures=$((failures + 1))
fi

"$zkauto" --unregister "$module"
if [ -e "$XDG_DATA_HOME/Zelkar3/classes.reg" ]; then
    echo "FAIL: unregistration left the registry file behind"
    failures=$((failures + 1))
fi
expect_error 0x800401F3 'no class' ZKresource.Tarif Name

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all prices as expected"
