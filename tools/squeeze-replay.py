#!/usr/bin/env python3
"""Shortens the long pauses of a recorded input file in place: every pause between two events beyond LIMIT seconds
(10 by default) keeps LIMIT and half the rest. A recording made on a loaded machine waited for the game longer than a
playback needs; the pauses stay long enough for a loaded playback to find every screen in place.
squeeze-replay.py FILE [LIMIT]"""
import struct
import sys


def main():
    path = sys.argv[1]
    limit = int(float(sys.argv[2]) * 1000) if len(sys.argv) > 2 else 10000
    data = bytearray(open(path, "rb").read())
    size, count = struct.unpack_from("<II", data, 0)
    if size != 16 or len(data) != 8 + 16 * count:
        sys.exit(f"{path}: not a replay file of 16-byte events")
    previous = shifted = 0
    for i in range(count):
        at = 8 + 16 * i
        (time,) = struct.unpack_from("<I", data, at)
        pause = time - previous
        previous = time
        if pause > limit:
            shifted += (pause - limit) // 2
        struct.pack_into("<I", data, at, time - shifted)
    open(path, "wb").write(data)
    print(f"{path}: {count} events, {(previous - shifted) / 1000:.1f} s (was {previous / 1000:.1f} s)")


if __name__ == "__main__":
    main()
