"""Stream mode: measure how fast the client takes in game output.

After the client's greeting the file goes out as fast as the client reads
it, followed by a "login" record. The client answers a login with its
status report ("kxlstatus ..."), so the time from the first byte sent to
that line covers parsing and displaying everything.
"""

import time

import wire
from connection import Closed

CHUNK = 65536
GREETING_TIMEOUT = 30.0
STATUS_TIMEOUT = 300.0


def _wait_for(conn, prefix, timeout):
    return conn.read_line_starting(prefix, timeout)


def run_stream(conn, path, login_name, result_path, out):
    def finish(verdict):
        out("connection %d: stream %s" % (conn.number, verdict))
        with open(result_path, "w", encoding="utf-8") as f:
            f.write(verdict + "\n")

    try:
        if _wait_for(conn, b"_Tarnlink ", GREETING_TIMEOUT) is None:
            finish("FAIL: no greeting within %d s" % GREETING_TIMEOUT)
            return
        sent = 0
        start = time.monotonic()
        with open(path, "rb") as f:
            while True:
                chunk = f.read(CHUNK)
                if not chunk:
                    break
                conn.send(chunk)
                sent += len(chunk)
        record = wire.tag("login", login_name)
        conn.send(record)
        sent += len(record)
        sent_done = time.monotonic()
        if _wait_for(conn, b"kxlstatus", STATUS_TIMEOUT) is None:
            finish("FAIL: no kxlstatus within %d s" % STATUS_TIMEOUT)
            return
        seconds = max(time.monotonic() - start, 1e-9)
        finish("bytes=%d seconds=%.6f mb_per_s=%.3f send_seconds=%.6f" % (
            sent, seconds, sent / seconds / 1e6, sent_done - start))
    except Closed:
        finish("FAIL: connection closed during the stream")
    except OSError as exc:
        finish("FAIL: %s" % exc)
