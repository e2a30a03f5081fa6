"""Soak mode (stream mode with --stream-seconds N): a long run at full speed.

After the client's greeting: a "login" record, then the stream file again
and again as fast as the client reads it, for N seconds; then another
"login" record, and the time until the client's status report answers it.
Every second the bytes sent so far go to STATE/stream-progress.txt
("bytes=B seconds=S"), so a monitor can relate the client's memory to
what it was sent. The result line is written to STATE/stream-result.txt as
in stream mode.
"""

import os
import time

import wire
from connection import Closed
from streaming import CHUNK, GREETING_TIMEOUT, STATUS_TIMEOUT, _wait_for


def _write_atomically(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def run_soak(conn, path, seconds, login_name, state_dir, out):
    result_path = os.path.join(state_dir, "stream-result.txt")
    progress_path = os.path.join(state_dir, "stream-progress.txt")

    def finish(verdict):
        out("connection %d: soak %s" % (conn.number, verdict))
        _write_atomically(result_path, verdict + "\n")

    try:
        if _wait_for(conn, b"_Tarnlink ", GREETING_TIMEOUT) is None:
            finish("FAIL: no greeting within %d s" % GREETING_TIMEOUT)
            return
        with open(path, "rb") as f:
            data = f.read()
        if not data:
            finish("FAIL: empty stream file")
            return
        record = wire.tag("login", login_name)
        conn.send(record)
        sent = len(record)
        start = time.monotonic()
        next_report = start
        at = 0
        while True:
            now = time.monotonic()
            if now >= next_report:
                _write_atomically(progress_path, "bytes=%d seconds=%.3f\n" % (sent, now - start))
                next_report = now + 1.0
            if now - start >= seconds:
                break
            piece = data[at:at + CHUNK]
            conn.send(piece)
            sent += len(piece)
            at = (at + len(piece)) % len(data)
        # Status reports the client sent on the way (the first login, settings)
        # must not be taken for the answer to the last login.
        while conn.read_line(0.05) is not None:
            pass
        conn.send(record)
        sent += len(record)
        sent_done = time.monotonic()
        _write_atomically(progress_path, "bytes=%d seconds=%.3f\n" % (sent, sent_done - start))
        if _wait_for(conn, b"kxlstatus", STATUS_TIMEOUT) is None:
            finish("FAIL: no kxlstatus within %d s" % STATUS_TIMEOUT)
            return
        total = max(time.monotonic() - start, 1e-9)
        finish("bytes=%d seconds=%.6f mb_per_s=%.3f send_seconds=%.6f" % (
            sent, total, sent / total / 1e6, sent_done - start))
    except Closed:
        finish("FAIL: connection closed during the soak")
    except OSError as exc:
        finish("FAIL: %s" % exc)
