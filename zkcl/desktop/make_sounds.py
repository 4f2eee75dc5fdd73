#!/usr/bin/env python3
"""Writes the club client's sound files: a short chime for each occasion the server announces.

Usage: make_sounds.py OUTPUT_DIR

Each file is 16-bit mono PCM at 22050 Hz, shorter than 1.5 s, and fades in and out so that it
never clicks. The Russian and English files of an occasion share a pattern; the Russian one is a
tone lower, so that both are told apart when tried side by side.
"""

import math
import os
import struct
import sys
import wave

RATE = 22050
PEAK = 0.6 * 32767
FADE_IN = 0.01
FADE_OUT = 0.08

# Occasion: (length in seconds, [(start in seconds, frequency in Hz), ...]).
PATTERNS = {
    # Rising three notes: attention, time is running out.
    "5minsleft": (1.1, [(0.0, 660.0), (0.18, 830.0), (0.36, 990.0)]),
    # Falling two notes: the paid time is over.
    "stopprepay": (1.2, [(0.0, 880.0), (0.3, 587.0)]),
    # Two low strokes and a lower one: the session's bill is closed.
    "maxpostpay": (1.3, [(0.0, 523.0), (0.25, 523.0), (0.5, 392.0)]),
    # Quick up and down: the session moves elsewhere.
    "movetoothercomp": (1.0, [(0.0, 587.0), (0.12, 784.0), (0.24, 587.0), (0.36, 784.0)]),
}

LANGUAGES = {"eng": 1.0, "ru": 2.0 ** (-2.0 / 12.0)}


def chime(t, frequency):
    """A bell-like note struck at t = 0: a few partials, each dying away."""
    if t < 0.0:
        return 0.0
    strike = min(1.0, t / 0.004)
    return strike * (
        math.exp(-t * 4.0) * math.sin(2.0 * math.pi * frequency * t)
        + 0.35 * math.exp(-t * 7.0) * math.sin(2.0 * math.pi * 2.0 * frequency * t)
        + 0.12 * math.exp(-t * 11.0) * math.sin(2.0 * math.pi * 3.01 * frequency * t)
    )


def envelope(t, length):
    return min(1.0, t / FADE_IN, max(0.0, (length - t) / FADE_OUT))


def render(length, notes, pitch):
    count = int(length * RATE)
    raw = []
    for i in range(count):
        t = i / RATE
        raw.append(sum(chime(t - start, frequency * pitch) for start, frequency in notes))
    loudest = max(abs(v) for v in raw) or 1.0
    return [round(PEAK * envelope(i / RATE, length) * v / loudest) for i, v in enumerate(raw)]


def write(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    output = sys.argv[1]
    os.makedirs(output, exist_ok=True)
    for occasion, (length, notes) in PATTERNS.items():
        for language, pitch in LANGUAGES.items():
            write(os.path.join(output, "zkcl_%s_%s.wav" % (occasion, language)),
                  render(length, notes, pitch))


if __name__ == "__main__":
    main()
