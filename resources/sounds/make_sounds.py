#!/usr/bin/python3
"""Writes the program's two sounds, camera.wav (a shutter click) and smile.wav (a chime),
as 16-bit PCM mono at 22050 Hz into the folder given (default: beside this script).

Everything is computed, noise included (a fixed linear congruential generator), so running
it again gives the same bytes."""

import math
import os
import struct
import sys
import wave

RATE = 22050


class Noise:
    """White noise in -1..1 that is the same on every run."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def click(t, start, noise, length=0.012, thump_hz=180.0):
    """One mechanical click: a burst of noise and a short low thump, both dying fast."""
    dt = t - start
    if dt < 0 or dt > length * 4:
        return 0.0
    envelope = math.exp(-dt / length)
    return envelope * (0.7 * noise.next() + 0.5 * math.sin(2 * math.pi * thump_hz * dt))


def shutter(n):
    """The curtain opening, then closing 70 ms later, a little softer."""
    noise = Noise(20051214)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(click(t, 0.002, noise) + 0.6 * click(t, 0.072, noise, 0.010, 240.0))
    return out


def bell(t, start, freq):
    """A struck bell: a fundamental with two softer partials, a soft attack and a long fade."""
    dt = t - start
    if dt < 0:
        return 0.0
    attack = min(1.0, dt / 0.004)
    partials = (1.0, 0.35, 0.12)
    ratios = (1.0, 2.0, 3.01)
    decays = (0.30, 0.16, 0.08)
    tone = 0.0
    for level, ratio, decay in zip(partials, ratios, decays):
        tone += level * math.exp(-dt / decay) * math.sin(2 * math.pi * freq * ratio * dt)
    return attack * tone


def chime(n):
    """Two notes a major third apart, E6 then C6 (ding-dong)."""
    out = []
    for i in range(n):
        t = i / RATE
        out.append(0.5 * bell(t, 0.0, 1318.51) + 0.5 * bell(t, 0.16, 1046.50))
    return out


def fade_out(samples, seconds=0.02):
    """Ends on silence, so the last sample does not click."""
    tail = int(seconds * RATE)
    for k in range(tail):
        samples[-1 - k] *= k / tail
    return samples


def write(path, samples, peak=0.8):
    loudest = max(abs(s) for s in samples) or 1.0
    scale = peak * 32767 / loudest
    frames = b"".join(struct.pack("<h", int(round(s * scale))) for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(folder, "camera.wav"), fade_out(shutter(int(0.15 * RATE))))
    write(os.path.join(folder, "smile.wav"), fade_out(chime(int(0.6 * RATE)), 0.05), 0.6)


if __name__ == "__main__":
    main()
