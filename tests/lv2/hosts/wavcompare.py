#!/usr/bin/env python3
"""Compares two 32-bit float WAV files sample for sample.

    wavcompare.py A.wav B.wav [--tolerance T] [--against IN.wav]

Both must have the same rate, channel count and length. Every sample must be finite.
Without --tolerance the samples must be bit-identical; with it, no sample may differ by
more than T. With --against IN.wav, A must also differ from IN (the plug-in did work).
Prints the peak difference and the number of differing samples; exits 1 on a mismatch.
"""
import math
import struct
import sys


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a RIFF WAVE file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if tag == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit(f"{path}: no fmt or data chunk")
    tag, channels, rate, bits = fmt
    if tag != 3 or bits != 32:
        sys.exit(f"{path}: not 32-bit float (format tag {tag}, {bits} bits)")
    count = len(samples) // 4
    return channels, rate, struct.unpack(f"<{count}f", samples[:count * 4]), samples[:count * 4]


def main(argv):
    args, tolerance, against = [], None, None
    i = 0
    while i < len(argv):
        if argv[i] == "--tolerance":
            tolerance, i = float(argv[i + 1]), i + 2
        elif argv[i] == "--against":
            against, i = argv[i + 1], i + 2
        else:
            args.append(argv[i])
            i += 1
    if len(args) != 2:
        sys.exit(__doc__)
    a_path, b_path = args
    ca, ra, a, a_raw = read_float_wav(a_path)
    cb, rb, b, b_raw = read_float_wav(b_path)
    if (ca, ra, len(a)) != (cb, rb, len(b)):
        print(f"FAIL: {a_path} is {ca} ch {ra} Hz {len(a)} samples, "
              f"{b_path} is {cb} ch {rb} Hz {len(b)} samples")
        return 1
    if len(a) == 0:
        print("FAIL: no samples")
        return 1
    bad = [p for p, s in ((a_path, a), (b_path, b)) if not all(math.isfinite(x) for x in s)]
    if bad:
        print(f"FAIL: non-finite samples in {', '.join(bad)}")
        return 1
    diffs = [abs(x - y) for x, y in zip(a, b)]
    peak = max(diffs)
    differing = sum(1 for d in diffs if d != 0.0)
    first = next((k for k, d in enumerate(diffs) if d != 0.0), None)
    print(f"{len(a) // ca} frames x {ca} channels: peak difference {peak:.9g}, "
          f"{differing} samples differ" + ("" if first is None else f" (first at frame {first // ca})"))
    ok = (a_raw == b_raw) if tolerance is None else peak <= tolerance
    if against is not None:
        ci, ri, inp, inp_raw = read_float_wav(against)
        if (ci, ri, len(inp)) == (ca, ra, len(a)):
            moved = max(abs(x - y) for x, y in zip(a, inp))
        else:
            moved = math.inf
        print(f"peak difference from the input: {moved:.9g}")
        if moved == 0.0:
            print("FAIL: the output equals the input")
            ok = False
    if not ok:
        print("FAIL: " + ("not bit-identical" if tolerance is None else f"above the tolerance {tolerance}"))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
