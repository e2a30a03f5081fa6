"""Scenario steps that play a hostile or broken server (see scripted.py):

  flood <bytes> <text>   text (escapes allowed) repeated until exactly
                         <bytes> bytes went out, in large writes
  trickle <text>         every byte in a TLS record of its own, so the
                         client's reads split the text at every boundary
  raw <text>             bytes written to the TCP connection under TLS
                         (e.g. the start of a TLS record that never ends)
"""

import os

FLOOD_WRITE = 65536
MAX_FLOOD = 1 << 34


def parse_flood(arg, unescape):
    count, _, pattern = arg.partition(" ")
    total = int(count)
    data = unescape(pattern)
    if not 0 < total <= MAX_FLOOD or not data:
        raise ValueError("flood needs a byte count (1..%d) and a text" % MAX_FLOOD)
    return total, data


def flood(conn, total, pattern):
    # Every write but the last holds whole copies of the pattern, so the
    # stream is the pattern repeated (a tag stays a tag) whatever the size
    # of the writes; only the last copy may be cut.
    block = pattern * max(1, FLOOD_WRITE // len(pattern))
    left = total
    while left > 0:
        piece = block[:min(left, len(block))]
        conn.send(piece)
        left -= len(piece)


def trickle(conn, data):
    for i in range(len(data)):
        conn.send(data[i:i + 1])


def raw(conn, data):
    # Under the TLS layer: the client's TLS reads see a broken or unfinished
    # record. The TLS object is not told, so only close the connection after.
    fd = conn.sock.fileno()
    view = memoryview(data)
    while view:
        written = os.write(fd, view)
        view = view[written:]
