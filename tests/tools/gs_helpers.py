"""Starting the local game server for a test and talking to it over
verified TLS on loopback."""

import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time

from stream_oracle import StreamOracle

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("VH_SOURCE_DIR") or os.path.dirname(os.path.dirname(HERE))
SERVER_DIR = os.path.join(SOURCE_DIR, "tools", "gameserver")
SERVER = os.path.join(SERVER_DIR, "vornhold_server.py")
if SERVER_DIR not in sys.path:
    sys.path.insert(0, SERVER_DIR)

START_TIMEOUT = 30.0
READ_TIMEOUT = 10.0


def wait_for_file(path, timeout, proc=None):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return True
        if proc is not None and proc.poll() is not None:
            return False
        time.sleep(0.05)
    return False


def wait_for_line(path, line, timeout):
    """Polls a text file (the server's received.log) until it holds line."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(path, encoding="utf-8") as f:
                if line in f.read().splitlines():
                    return True
        except FileNotFoundError:
            pass
        time.sleep(0.02)
    return False


class ServerProcess:
    """The real server in its own process, on a free port, in a state dir
    that a whole test class may share (the certificate is made once)."""

    def __init__(self, state_dir, *extra):
        self.state = state_dir
        self.console = open(os.path.join(state_dir + "-console.txt"), "ab")
        self.proc = subprocess.Popen(
            [sys.executable, SERVER, "--port", "0", "--state-dir", state_dir] + list(extra),
            stdout=self.console, stderr=subprocess.STDOUT)
        if not wait_for_file(self.path("port"), START_TIMEOUT, self.proc):
            self.stop()
            raise RuntimeError("game server did not start: " + self.console_text())
        with open(self.path("port")) as f:
            self.port = int(f.read())

    def path(self, name):
        return os.path.join(self.state, name)

    def console_text(self):
        self.console.flush()
        with open(self.console.name, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def read(self, name):
        with open(self.path(name), encoding="utf-8") as f:
            return f.read()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        self.console.close()


def temp_state(test):
    """A fresh directory removed after the test (class)."""
    base = tempfile.mkdtemp(prefix="vh-gameserver-")
    if isinstance(test, type):
        test.addClassCleanup(shutil.rmtree, base, True)
    else:
        test.addCleanup(shutil.rmtree, base, True)
    return os.path.join(base, "state")


class Client:
    """A TLS client that checks the server's certificate exactly as the game
    client does (extra CA file, IP address 127.0.0.1) and parses what it
    receives with the client's framing rules."""

    def __init__(self, port, cafile, ragged_eof_is_error=False):
        ctx = ssl.create_default_context(cafile=cafile)
        ctx.minimum_version = ssl.TLSVersion.TLSv1_2
        raw = socket.create_connection(("127.0.0.1", port), timeout=READ_TIMEOUT)
        self.sock = ctx.wrap_socket(raw, server_hostname="127.0.0.1",
                                    suppress_ragged_eofs=not ragged_eof_is_error)
        self.oracle = StreamOracle()
        self.raw = bytearray()
        self.mark = 0
        self.eof = False

    def send_line(self, text):
        self.sock.sendall(text.encode("latin-1") + b"\n")

    def _receive(self, deadline):
        self.sock.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            return
        if not data:
            self.eof = True
            return
        self.raw += data
        self.oracle.feed(data)

    def events(self):
        return self.oracle.events[self.mark:]

    def wait(self, predicate, what, timeout=READ_TIMEOUT):
        """Read until predicate(events since the mark) is true; then move the mark."""
        deadline = time.monotonic() + timeout
        while True:
            found = predicate(self.events())
            if found:
                self.mark = len(self.oracle.events)
                return found
            if self.eof or time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; got %r"
                                     % (what, self.events()[-8:]))
            self._receive(deadline)

    def wait_tag(self, name, timeout=READ_TIMEOUT):
        def find(events):
            for e in events:
                if e[0] == "tag" and e[1] == name.encode():
                    return e[2].decode("latin-1")
            return None
        return self.wait(lambda ev: _some(find(ev)), "tag %r" % name, timeout).value

    def wait_text(self, fragment, timeout=READ_TIMEOUT):
        def seen(events):
            text = b"".join(e[1] for e in events if e[0] == "text")
            return events if fragment.encode("latin-1") in text else None
        return self.wait(seen, "text %r" % fragment, timeout)

    def read_to_eof(self, timeout=READ_TIMEOUT):
        deadline = time.monotonic() + timeout
        while not self.eof:
            if time.monotonic() > deadline:
                raise AssertionError("connection still open")
            self._receive(deadline)

    def login(self, name, password="hunter2", ident="DFLT0123456789abcdef0123456789ab"):
        self.send_line("_Tarnlink %s 1.096-w32-alpha1" % ident)
        if b"known? " not in self.raw:
            self.wait_text("known? ")
        self.send_line(name)
        self.wait(lambda ev: ("echo", "off") in ev, "echo off")
        self.send_line(password)
        return self.wait_tag("login")

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class _some:
    """Truthy wrapper, so an empty tag payload still counts as found."""

    def __init__(self, value):
        self.value = value

    def __bool__(self):
        return self.value is not None
