#!/usr/bin/env python3
"""Compares what came back through the Standalone on JACK with the renderer's output.

    compare-jack.py RECORDED.f32 RENDERED.wav INPUT.wav

RECORDED.f32 is raw interleaved stereo 32-bit float (ambrel-jack-tone's recording);
RENDERED.wav and INPUT.wav are 32-bit float WAV files of the same length.

TOLERANCE: the processor's output does not depend on how the host cuts the signal into
blocks: ambrel-render gives the same samples, bit for bit, with --block 64, 128, 256, 512
and 1024 (measured on this tone). So JACK's period (256 frames here) does not enter;
the tone starts on a cycle's first frame after silence, which leaves the processor where
a fresh one starts. What remains is that the Standalone and the renderer are two
binaries: they link the same library, and in the tests' build they agree bit for bit,
but a release build optimises each at link time on its own, which may round a few
operations differently. No sample may differ by more than 1e-5 (-100 dBFS), far below
anything audible and far below a real fault: a recording one JACK cycle late misses by
more than 2 (full scale), and a tone passed through unlevelled by several dB.

Also checks that the tone was levelled: the loud part comes out at least 3 dB lower
relative to the quiet part than it went in.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lv2", "hosts"))
from wavcompare import read_float_wav  # noqa: E402  (the one reader of 32-bit float WAV files)

TOLERANCE = 1e-5


def read_raw(path):
    with open(path, "rb") as f:
        data = f.read()
    return struct.unpack(f"<{len(data) // 4}f", data[: len(data) // 4 * 4])


def read_stereo_float_wav(path):
    channels, _, samples, _ = read_float_wav(path)
    if channels != 2:
        sys.exit(f"{path}: not stereo ({channels} channels)")
    return samples


def rms(samples, start, end):
    part = samples[start * 2 : end * 2]
    return math.sqrt(sum(x * x for x in part) / max(1, len(part)))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    recorded = read_raw(sys.argv[1])
    rendered = read_stereo_float_wav(sys.argv[2])
    original = read_stereo_float_wav(sys.argv[3])
    ok = True

    if not (len(recorded) == len(rendered) == len(original)):
        print(f"lengths differ: recorded {len(recorded)}, rendered {len(rendered)}, input {len(original)} samples")
        return 1

    if not all(math.isfinite(x) for x in recorded):
        print("the recording holds non-finite samples")
        return 1

    peak, worst = 0.0, 0
    for i, (a, b) in enumerate(zip(recorded, rendered)):
        if abs(a - b) > peak:
            peak, worst = abs(a - b), i
    differing = sum(1 for a, b in zip(recorded, rendered) if a != b)
    print(f"recorded vs rendered: peak difference {peak:.3g} at frame {worst // 2}, {differing} of {len(recorded)} samples differ (tolerance {TOLERANCE:g})")
    if peak > TOLERANCE:
        ok = False

    # Quiet stretch 0-0.5 s, loud stretch 0.5-2 s at 48 kHz: compare their ratio in and out,
    # over the loud part's last second (after the attack).
    rate = 48000
    quiet = (rate // 10, rate // 2)
    loud = (rate, 2 * rate)
    ratio_in = 20 * math.log10(rms(original, *loud) / rms(original, *quiet))
    ratio_out = 20 * math.log10(rms(recorded, *loud) / max(1e-12, rms(recorded, *quiet)))
    print(f"loud part over quiet part: {ratio_in:.2f} dB in, {ratio_out:.2f} dB out")
    if ratio_out > ratio_in - 3.0:
        print("the tone was not levelled")
        ok = False

    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
