"""Scenario and stream modes of the local game server, and a real TLS
client we did not write (openssl s_client) seeing the first screen."""

import os
import re
import select
import ssl
import subprocess
import sys
import time
import unittest

from gs_helpers import (SERVER, SERVER_DIR, Client, ServerProcess, temp_state, wait_for_file,
                        wait_for_line)
from stream_oracle import decode_map

import wire


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


class ScriptModeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.state = temp_state(cls)
        cls.base = os.path.dirname(cls.state)

    def start(self, script_text, *extra):
        script = write(os.path.join(self.base, "scenario.txt"), script_text)
        server = ServerProcess(self.state, "--script", script, *extra)
        self.addCleanup(server.stop)
        return server

    def result(self, server):
        self.assertTrue(wait_for_file(server.path("script-result.txt"), 15),
                        server.console_text())
        return server.read("script-result.txt").strip()

    def test_passing_scenario_sends_expects_and_closes(self):
        server = self.start(
            "# greet, log in, wait for the status report\n"
            "expect~ ^_Tarnlink \\S+ 1\\.096-w32-alpha1$\n"
            "send Hello;; there\\r\\n\\x1b[1m\n"
            "tag login Alice\n"
            "tag bclear\n"
            "tag b1 Look\\nlook\n"
            "expect kxlstatus 1011\n"
            "sleep 300\n"
            "expect sent while sleeping\n"
            "line Bye\n"
            "close\n")
        c = Client(server.port, server.path("cert.pem"), ragged_eof_is_error=True)
        self.addCleanup(c.close)
        c.send_line("_Tarnlink DFLTabc 1.096-w32-alpha1")
        self.assertEqual("Alice", c.wait_tag("login"))
        c.send_line("noise first")
        c.send_line("kxlstatus 1011")
        # Logged, so matched: the server sleeps 300 ms from about now.
        self.assertTrue(wait_for_line(server.path("received.log"), "kxlstatus 1011", 10))
        c.send_line("sent while sleeping")
        c.read_to_eof()
        self.assertEqual("PASS", self.result(server))
        self.assertEqual([("login", "Alice"), ("bclear", ""), ("b1", "Look\nlook")],
                         c.oracle.tags())
        self.assertEqual("Hello; there\r\n\x1b[1mBye\n", c.oracle.plain_text())
        self.assertEqual(["_Tarnlink DFLTabc 1.096-w32-alpha1", "noise first",
                          "kxlstatus 1011", "sent while sleeping"],
                         server.read("received.log").splitlines())

    def test_failed_expectation_is_reported_and_ends_the_connection(self):
        cases = [
            ("timeout 300\nexpect never arrives\n",
             r"^FAIL: line 2: no line matching expect 'never arrives' within 300 ms$"),
            ("expect~ ^look$\n",
             r"^FAIL: line 1: connection closed while waiting for expect~ '\^look\$'$"),
        ]
        for script, verdict in cases:
            with self.subTest(script=script):
                server = self.start(script)
                c = Client(server.port, server.path("cert.pem"))
                c.send_line("something else")
                if "connection closed" in verdict:
                    # The server has the line, then sees the close.
                    self.assertTrue(
                        wait_for_line(server.path("received.log"), "something else", 10))
                    c.close()
                else:
                    c.read_to_eof()
                    c.close()
                result = self.result(server)
                self.assertRegex(result, verdict)
                self.assertIn(result, server.read("received.log").splitlines())
                server.stop()

    def test_bad_scenario_is_refused_at_start(self):
        script = write(os.path.join(self.base, "bad.txt"), "send ok\nexpcet typo\n")
        done = subprocess.run([sys.executable, SERVER, "--port", "0", "--state-dir",
                               self.state, "--script", script],
                              capture_output=True, timeout=30)
        self.assertEqual(1, done.returncode)
        self.assertIn(b"line 2", done.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.state, "port")))


    def test_hostile_steps_flood_trickle_and_break_the_tls_stream(self):
        server = self.start(
            "expect~ ^_Tarnlink\n"
            "flood 100001 ab\n"
            "trickle \\x3btsplit\\x3b\n"
            "raw \\x17\\x03\\x03\\x40\\x00abc\n"
            "sleep 300\n"
            "close\n")
        c = Client(server.port, server.path("cert.pem"))
        self.addCleanup(c.close)
        c.send_line("_Tarnlink DFLTabc 1.096-w32-alpha1")
        c.wait_tag("split", timeout=30)
        self.assertEqual(b"ab" * 50000 + b"a" + b";tsplit;", bytes(c.raw))
        # The bytes under the TLS layer start a record that never completes
        # as one: the next read fails instead of returning data.
        with self.assertRaises((ssl.SSLError, OSError)):
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and not c.eof:
                c._receive(deadline)
            raise OSError("ended without a TLS error")
        self.assertEqual(b"ab" * 50000 + b"a" + b";tsplit;", bytes(c.raw))
        self.assertEqual("PASS", self.result(server))


class StreamModeTest(unittest.TestCase):
    def test_stream_is_sent_after_the_greeting_and_timed_to_the_status_report(self):
        state = temp_state(self)
        base = os.path.dirname(state)
        stream = os.path.join(base, "stream.bin")
        made = subprocess.run([sys.executable, os.path.join(SERVER_DIR, "make_stream.py"),
                               "--size-mb", "0.3", "--out", stream],
                              capture_output=True, timeout=60)
        self.assertEqual(0, made.returncode, made.stderr)
        size = os.path.getsize(stream)
        self.assertGreaterEqual(size, 300000)

        server = ServerProcess(state, "--stream", stream, "--once")
        self.addCleanup(server.stop)
        c = Client(server.port, server.path("cert.pem"))
        self.addCleanup(c.close)
        c.send_line("_Tarnlink DFLTabc 1.096-w32-alpha1")
        self.assertEqual("Streamer", c.wait_tag("login", timeout=60))
        c.send_line("kxlstatus 11111111111000000001  1  2  0")
        self.assertTrue(wait_for_file(server.path("stream-result.txt"), 15))
        result = server.read("stream-result.txt").strip()
        login = len(wire.tag("login", "Streamer"))
        m = re.fullmatch(r"bytes=(\d+) seconds=([\d.]+) mb_per_s=([\d.]+) send_seconds=([\d.]+)",
                         result)
        self.assertIsNotNone(m, result)
        self.assertEqual(size + login, int(m.group(1)))
        self.assertEqual(size + login, len(c.raw))
        # Nothing before the greeting: what arrived starts with the stream.
        with open(stream, "rb") as f:
            self.assertEqual(f.read(4096), bytes(c.raw[:4096]), "nothing before the greeting")
        self.assertGreater(float(m.group(2)), 0)
        self.assertIn(result, server.console_text())
        self.assertEqual(0, server.proc.wait(15), "--once ends the server")

        # The generated output is realistic and frames cleanly for the client.
        self.assertEqual([], c.oracle.warnings)
        names = [n for n, _ in c.oracle.tags()]
        for name in ("hp", "map", "dirs", "areaname", "chdiv", "chudiv"):
            self.assertIn(name, names)
        self.assertEqual(names.count("chdiv"), names.count("chudiv"))
        for name, data in c.oracle.tags():
            if name == "map":
                decode_map(data)
        lines = c.oracle.plain_text().split("\n")
        visible = [re.sub(r"\x1b\[\d+m", "", l) for l in lines]
        self.assertLessEqual(max(len(l) for l in visible), 80)
        self.assertIn("\x1b[", c.oracle.plain_text())


    def test_soak_repeats_the_stream_for_its_time_and_reports_progress(self):
        state = temp_state(self)
        stream = write(os.path.join(os.path.dirname(state), "small.bin"), "line of text\n" * 1000)
        server = ServerProcess(state, "--stream", stream, "--stream-seconds", "1.5",
                               "--stream-login", "Soaker", "--once")
        self.addCleanup(server.stop)
        c = Client(server.port, server.path("cert.pem"))
        self.addCleanup(c.close)
        c.send_line("_Tarnlink DFLTabc 1.096-w32-alpha1")
        self.assertEqual("Soaker", c.wait_tag("login", timeout=30))
        c.send_line("kxlstatus 11111111111000000001  1  2  0")  # answers the first login
        self.assertTrue(wait_for_file(server.path("stream-progress.txt"), 15))
        self.assertEqual("Soaker", c.wait_tag("login", timeout=60))
        c.send_line("kxlstatus 11111111111000000001  1  2  0")
        self.assertTrue(wait_for_file(server.path("stream-result.txt"), 15))
        m = re.fullmatch(r"bytes=(\d+) seconds=([\d.]+) mb_per_s=[\d.]+ send_seconds=([\d.]+)",
                         server.read("stream-result.txt").strip())
        self.assertIsNotNone(m, server.read("stream-result.txt"))
        self.assertEqual(len(c.raw), int(m.group(1)))
        self.assertGreaterEqual(float(m.group(3)), 1.5)
        login = len(wire.tag("login", "Soaker"))
        self.assertGreater(len(c.raw), 2 * 13000 + 2 * login, "the file went out more than once")
        self.assertEqual(c.oracle.plain_text(), "line of text\n" * ((len(c.raw) - 2 * login) // 13))
        progress = re.fullmatch(r"bytes=(\d+) seconds=[\d.]+", server.read("stream-progress.txt").strip())
        self.assertEqual(int(m.group(1)), int(progress.group(1)))


class CertificateTest(unittest.TestCase):
    def test_an_expiring_certificate_is_replaced_and_the_key_kept_private(self):
        state = temp_state(self)
        os.makedirs(state)
        made = subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
             "-keyout", os.path.join(state, "key.pem"), "-out", os.path.join(state, "cert.pem"),
             "-subj", "/CN=stale"], capture_output=True, timeout=60)
        self.assertEqual(0, made.returncode, made.stderr)
        server = ServerProcess(state)
        self.addCleanup(server.stop)
        subject = subprocess.run(["openssl", "x509", "-in", server.path("cert.pem"), "-noout",
                                  "-subject", "-ext", "subjectAltName"],
                                 capture_output=True, timeout=30).stdout.decode()
        self.assertIn("CN = localhost", subject)
        self.assertIn("DNS:localhost, IP Address:127.0.0.1", subject)
        self.assertEqual(0o600, os.stat(server.path("key.pem")).st_mode & 0o777)
        self.assertLessEqual(os.stat(server.path("cert.pem")).st_mtime,
                             os.stat(server.path("port")).st_mtime)
        c = Client(server.port, server.path("cert.pem"))    # verifies against the new one
        self.addCleanup(c.close)
        c.wait_text("known? ")


class OpensslClientTest(unittest.TestCase):
    def test_s_client_verifies_the_certificate_and_sees_the_first_screen(self):
        state = temp_state(self)
        server = ServerProcess(state)
        self.addCleanup(server.stop)
        proc = subprocess.Popen(
            ["openssl", "s_client", "-connect", "127.0.0.1:%d" % server.port,
             "-CAfile", server.path("cert.pem"), "-verify_return_error",
             "-verify_ip", "127.0.0.1"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        seen = b""
        deadline = time.monotonic() + 20
        while b"known? " not in seen and time.monotonic() < deadline:
            ready, _, _ = select.select([proc.stdout], [], [], 0.5)
            if ready:
                chunk = os.read(proc.stdout.fileno(), 65536)
                if not chunk:
                    break
                seen += chunk
        proc.stdin.close()
        proc.terminate()
        proc.wait(10)
        proc.stdout.close()
        self.assertIn(b"Verify return code: 0 (ok)", seen)
        self.assertIn(b"V O R N H O L D", seen)
        self.assertIn(b"By what name do you wish to be known? ", seen)


if __name__ == "__main__":
    unittest.main()
