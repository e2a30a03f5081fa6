"""One client connection: line reading with a cap, sending, and the
received-lines log shared by all connections.

Each connection is served by a single thread, so the TLS socket is never
used from two threads at once.
"""

import socket
import ssl
import threading
import time

from wire import printable

MAX_LINE = 10000          # the client's outgoing buffer is this big
SEND_TIMEOUT = 60.0       # a client that reads nothing for this long is gone


class ReceivedLog:
    """Every received line, one per log line, flushed at once."""

    def __init__(self, path):
        self._lock = threading.Lock()
        self._file = open(path, "w", encoding="ascii", newline="\n")

    def write(self, line_text):
        with self._lock:
            self._file.write(line_text + "\n")
            self._file.flush()

    def write_lines(self, texts):
        with self._lock:
            self._file.write("".join(t + "\n" for t in texts))
            self._file.flush()

    def close(self):
        with self._lock:
            self._file.close()


class Closed(Exception):
    """The peer went away (cleanly or not)."""


class Connection:
    def __init__(self, sock, number, log, out):
        self.sock = sock
        self.number = number
        self.log = log
        self.out = out            # console logger: out(text)
        self.buffer = bytearray()
        self.closed = False
        self.mask_next_line = False
        self.bytes_sent = 0

    # -- reading -------------------------------------------------------
    def _take_line(self, held=None):
        """The next whole line of the buffer, or None. It is logged at once,
        or added to `held` for one write later."""
        end = self.buffer.find(b"\n")
        if end < 0:
            if len(self.buffer) < MAX_LINE:
                return None
            # An over-long line is cut rather than growing without bound.
            self.out("connection %d: line longer than %d bytes, cut" % (self.number, MAX_LINE))
            line = bytes(self.buffer[:MAX_LINE])
            del self.buffer[:MAX_LINE]
        else:
            line = bytes(self.buffer[:end])
            del self.buffer[:end + 1]
        if line.endswith(b"\r"):
            line = line[:-1]
        if self.mask_next_line:
            # Secrets never reach a file in clear.
            self.mask_next_line = False
            text = "<password hidden>"
        else:
            text = printable(line)
        if held is None:
            self.log.write(text)
        else:
            held.append(text)
        return line

    def _receive(self, remaining):
        """Reads once into the buffer: False when nothing came in time."""
        self.sock.settimeout(max(0.001, remaining))
        try:
            data = self.sock.recv(16384)
        except (socket.timeout, ssl.SSLWantReadError):
            return False
        except (OSError, ssl.SSLError) as exc:
            self.out("connection %d: read failed: %s" % (self.number, exc))
            self.closed = True
            raise Closed()
        if not data:
            self.closed = True
            raise Closed()
        self.buffer += data
        return True

    def read_line(self, timeout):
        """The next line, or None after `timeout` seconds. Raises Closed."""
        line = self._take_line()
        if line is not None:
            return line
        if self.closed:
            raise Closed()
        deadline = time.monotonic() + max(0.0, timeout)
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0 and not self._pending():
                return None
            if not self._receive(remaining):
                return None
            line = self._take_line()
            if line is not None:
                return line

    def read_line_starting(self, prefix, timeout):
        """The next line that starts with `prefix`, or None after `timeout`
        seconds. The lines before it are logged in one write: a benchmark
        whose client sent thousands of commands must time the client, not
        this server writing its log a line at a time."""
        held = []
        try:
            if self.closed:
                line = self._take_line(held)
                while line is not None and not line.startswith(prefix):
                    line = self._take_line(held)
                if line is None:
                    raise Closed()
                return line
            deadline = time.monotonic() + max(0.0, timeout)
            while True:
                line = self._take_line(held)
                while line is not None:
                    if line.startswith(prefix):
                        return line
                    line = self._take_line(held)
                remaining = deadline - time.monotonic()
                if remaining <= 0 and not self._pending():
                    return None
                if not self._receive(remaining):
                    return None
        finally:
            if held:
                self.log.write_lines(held)

    def _pending(self):
        try:
            return self.sock.pending() > 0
        except (AttributeError, OSError):
            return False

    # -- writing -------------------------------------------------------
    def send(self, data):
        if self.closed:
            raise Closed()
        self.sock.settimeout(SEND_TIMEOUT)
        try:
            self.sock.sendall(data)
        except (OSError, ssl.SSLError) as exc:
            self.out("connection %d: write failed: %s" % (self.number, exc))
            self.closed = True
            raise Closed()
        self.bytes_sent += len(data)

    def drop(self):
        """Break the connection the way a crash or a network fault does: no
        TLS close_notify, the socket just goes."""
        if self.sock is None:
            return
        self.closed = True
        sock, self.sock = self.sock, None
        try:
            sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        sock.close()

    def close(self):
        """Close with a TLS close_notify so the client sees a clean end."""
        if self.sock is None:
            return
        self.closed = True
        sock, self.sock = self.sock, None
        try:
            sock.settimeout(2.0)
            sock.unwrap()
        except (OSError, ssl.SSLError, ValueError):
            pass
        try:
            sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        sock.close()
