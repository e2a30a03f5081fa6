"""Flood mode: a hostile server that tries to fill the client's memory.

After the client's greeting, MEGABYTES of text go out as fast as the client
reads them: one endless line without a newline ("line") or endless short
lines ("lines"). Then a bright purple closing line and a "login" record;
the client answers a login with its status report ("kxlstatus ..."), which
shows it took in everything. The result goes to the result file and the
connection stays open, logging every line the client sends, so a test can
check that the window still answers.
"""

import time

import wire
from connection import Closed

CHUNK = 65536
GREETING_TIMEOUT = 30.0
STATUS_TIMEOUT = 600.0
KINDS = ("line", "lines")
CLOSING = "Flood over after %d MB."


def flood_chunk(kind):
    """One 64 KiB piece of the flood, sent over and over."""
    unit = b"flood " if kind == "line" else b"an endless flood of short lines\n"
    return (unit * (CHUNK // len(unit) + 1))[:CHUNK]


def _wait_for(conn, prefix, timeout):
    deadline = time.monotonic() + timeout
    while True:
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return None
        line = conn.read_line(remaining)
        if line is not None and line.startswith(prefix):
            return line


def run_flood(conn, kind, megabytes, login_name, result_path, out):
    def finish(verdict):
        out("connection %d: flood %s" % (conn.number, verdict))
        with open(result_path, "w", encoding="utf-8") as f:
            f.write(verdict + "\n")

    try:
        if _wait_for(conn, b"_Tarnlink ", GREETING_TIMEOUT) is None:
            finish("FAIL: no greeting within %d s" % GREETING_TIMEOUT)
            return
        chunk = flood_chunk(kind)
        start = time.monotonic()
        total = megabytes * 1024 * 1024
        sent = 0
        while sent < total:
            piece = chunk[:min(CHUNK, total - sent)]
            conn.send(piece)
            sent += len(piece)
        conn.send(wire.text("\n\x1b[1m\x1b[35m" + CLOSING % megabytes + "\x1b[0m\n"))
        conn.send(wire.tag("login", login_name))
        if _wait_for(conn, b"kxlstatus", STATUS_TIMEOUT) is None:
            finish("FAIL: no kxlstatus within %d s" % STATUS_TIMEOUT)
            return
        seconds = max(time.monotonic() - start, 1e-9)
        finish("PASS bytes=%d seconds=%.3f" % (sent, seconds))
        while True:
            conn.read_line(1.0)
    except Closed:
        out("connection %d: closed after the flood" % conn.number)
    except OSError as exc:
        finish("FAIL: %s" % exc)
