#!/usr/bin/env python3
"""Prices a week of club sessions with the Tarif automation object, through zkauto.

    price-week.py [--zkauto PATH]

Register the module once beforehand:  zkauto --register /path/to/ZKresource.so
"""
import argparse
import subprocess
import sys

# The club's week: by day 60 an hour on working days and 45 at the weekend, 30 an hour by
# night, and a Saturday-morning packet of two hours for 70 that wins over the day rate.
WEEK = []
for day in range(1, 8):
    rate = 45 if day >= 6 else 60
    WEEK.append(f"DurationAdd(08:00, {day}, 20:00, {day}, {rate}, 0, 0, day)")
    WEEK.append(f"DurationAdd(20:00, {day}, 08:00, {day % 7 + 1}, 30, 0, 0, night)")
WEEK.append('DurationAdd(10:00, 6, 12:00, 6, 70, 1, 1, "Saturday morning")')

# One session a day, Monday 2026-12-14 to Sunday 2026-12-20.
SESSIONS = [
    ("2026-12-14 09:00", "2026-12-14 11:30"),
    ("2026-12-15 19:00", "2026-12-15 21:00"),
    ("2026-12-16 23:00", "2026-12-17 01:30"),
    ("2026-12-17 12:00", "2026-12-17 12:45"),
    ("2026-12-18 17:00", "2026-12-18 23:00"),
    ("2026-12-19 09:30", "2026-12-19 12:30"),
    ("2026-12-20 22:00", "2026-12-21 09:00"),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zkauto", default="zkauto", help="the automation client")
    args = parser.parse_args()

    statements = WEEK + [f"CalculateCost({start}, {end})" for start, end in SESSIONS]
    run = subprocess.run([args.zkauto, "ZKresource.Tarif", *statements],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write(run.stderr)
        return run.returncode
    prices = [float(line) for line in run.stdout.splitlines()]

    for (start, end), price in zip(SESSIONS, prices):
        print(f"{start} .. {end}  {price:8.2f}")
    print(f"week total{'':28}{sum(prices):8.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
