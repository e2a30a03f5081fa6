"""Scenario mode: a connection follows a file of send/expect steps.

Steps, one per line (blank lines and lines starting with '#' are skipped):
  send <text>          bytes with escapes (\\n \\r \\t \\e \\a \\0 \\s \\\\ \\xHH)
  line <text>          the same, followed by a newline
  tag <name> [<data>]  a tagged record (data with the same escapes); without
                       data the data-less form
  expect <text>        wait for a received line equal to text (escapes allowed)
  expect~ <regex>      wait for a received line in which the regex matches
  sleep <ms>           pause, still reading what arrives
  timeout <ms>         time limit of the following expects (default 10000)
  close                close the connection (TLS close_notify first)
  flood, trickle, raw  a hostile server's steps (hostile.py)
An expect looks at the lines received since the last matching expect and
skips the ones that do not match.
"""

import re
import time

import hostile
import wire
from connection import Closed

DEFAULT_TIMEOUT_MS = 10000
MAX_PENDING = 10000


class ScriptError(ValueError):
    pass


def parse_script(text):
    """[(line number, verb, argument)]; verbs and arguments checked up front."""
    steps = []
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.rstrip("\r")
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        verb, _, arg = line.partition(" ")
        try:
            if verb in ("send", "line"):
                value = wire.unescape(arg) + (b"\n" if verb == "line" else b"")
                steps.append((number, "send", value))
            elif verb == "tag":
                name, _, data = arg.partition(" ")
                record = wire.tag(name, wire.unescape(data)) if data else wire.flag_tag(name)
                steps.append((number, "send", record))
            elif verb == "expect":
                steps.append((number, "expect", wire.unescape(arg)))
            elif verb == "expect~":
                steps.append((number, "expect~", re.compile(arg.encode("latin-1"))))
            elif verb in ("sleep", "timeout"):
                steps.append((number, verb, int(arg)))
            elif verb == "flood":
                steps.append((number, "flood", hostile.parse_flood(arg, wire.unescape)))
            elif verb in ("trickle", "raw"):
                steps.append((number, verb, wire.unescape(arg)))
            elif verb == "close" and not arg.strip():
                steps.append((number, "close", None))
            else:
                raise ScriptError("unknown step %r" % line)
        except (ValueError, re.error) as exc:
            raise ScriptError("line %d: %s" % (number, exc)) from exc
    return steps


class ScriptRun:
    def __init__(self, conn, steps, result_path, out):
        self.conn = conn
        self.steps = steps
        self.result_path = result_path
        self.out = out
        self.timeout_ms = DEFAULT_TIMEOUT_MS
        self.pending = []          # lines read during a sleep, not yet examined

    def finish(self, verdict):
        with open(self.result_path, "w", encoding="utf-8") as f:
            f.write(verdict + "\n")
        self.out("connection %d: script %s" % (self.conn.number, verdict))

    def fail(self, number, reason):
        verdict = "FAIL: line %d: %s" % (number, reason)
        self.conn.log.write(verdict)
        self.finish(verdict)

    def _matches(self, verb, wanted, line):
        return line == wanted if verb == "expect" else wanted.search(line) is not None

    def expect(self, number, verb, wanted):
        while self.pending:
            if self._matches(verb, wanted, self.pending.pop(0)):
                return True
        deadline = time.monotonic() + self.timeout_ms / 1000.0
        while True:
            remaining = deadline - time.monotonic()
            try:
                line = self.conn.read_line(remaining)
            except Closed:
                self.fail(number, "connection closed while waiting for %s %s"
                          % (verb, _show(wanted)))
                return False
            if line is None:
                self.fail(number, "no line matching %s %s within %d ms"
                          % (verb, _show(wanted), self.timeout_ms))
                return False
            if self._matches(verb, wanted, line):
                return True

    def run(self):
        for number, verb, arg in self.steps:
            try:
                if verb == "send":
                    self.conn.send(arg)
                elif verb in ("expect", "expect~"):
                    if not self.expect(number, verb, arg):
                        self.conn.close()
                        return False
                elif verb == "sleep":
                    self._sleep(arg / 1000.0)
                elif verb == "timeout":
                    self.timeout_ms = arg
                elif verb == "close":
                    self.conn.close()
                elif verb == "flood":
                    hostile.flood(self.conn, *arg)
                elif verb == "trickle":
                    hostile.trickle(self.conn, arg)
                elif verb == "raw":
                    hostile.raw(self.conn, arg)
            except Closed:
                self.fail(number, "connection lost at %s" % verb)
                return False
        self.finish("PASS")
        # Keep reading (and logging) until the client leaves.
        try:
            while not self.conn.closed:
                self.conn.read_line(1.0)
        except Closed:
            pass
        return True

    def _sleep(self, seconds):
        deadline = time.monotonic() + seconds
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return
            try:
                line = self.conn.read_line(remaining)
            except Closed:
                return                        # the next send or expect reports it
            if line is not None and len(self.pending) < MAX_PENDING:
                self.pending.append(line)     # a later expect may want it


def _show(wanted):
    if isinstance(wanted, bytes):
        return repr(wanted.decode("latin-1"))
    return repr(wanted.pattern.decode("latin-1"))
