#!/usr/bin/env python3
"""Copies standard input to a file at the pace of a sound card.

The ALSA "file" sink has no clock of its own; fed through a pipe into this
reader, which takes 176,400 bytes per second (44100 frames of 16-bit
stereo), an output stream runs in real time and everything it plays lands
bit-exact in the file.

    pacer.py OUT.raw [BYTES_PER_SECOND]
"""
import sys
import time


def main():
    rate = int(sys.argv[2]) if len(sys.argv) > 2 else 176400
    source = sys.stdin.buffer
    with open(sys.argv[1], "wb", buffering=0) as out:
        start = time.monotonic()
        total = 0
        while True:
            chunk = source.read1(8192)
            if not chunk:
                break
            out.write(chunk)
            total += len(chunk)
            ahead = total / rate - (time.monotonic() - start)
            if ahead > 0:
                time.sleep(ahead)


if __name__ == "__main__":
    main()
