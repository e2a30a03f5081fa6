"""The demo world of the local game server, played over real TLS on
loopback and parsed with the client's framing rules."""

import re
import ssl
import subprocess
import sys
import unittest

from gs_helpers import SERVER, Client, ServerProcess, temp_state
from stream_oracle import decode_map, map_room

INT = re.compile(r"^-?\d+$")


def ints(text):
    return all(INT.match(t) for t in text.split())


def check_group(data):
    lines = [l for l in data.split("\n") if l]
    return lines and all(len(l.split(None, 6)) == 7 and ints(" ".join(l.split()[:6]))
                         for l in lines)


def check_skystate(data):
    parts = data.split(" ", 3)
    return (len(parts) == 4 and re.fullmatch(r"[01]{3}", parts[0]) and INT.match(parts[1])
            and 0 <= int(parts[2]) < 1440 and parts[3].strip() != "")


def check_window(data):
    lines = data.split("\n")
    return len(lines) == 5 and all(lines[:2]) and len(lines[2].split()) == 2 \
        and ints(lines[2]) and lines[3] != ""


def check_map(data):
    move, sections, _effect = decode_map(data)
    return move in "@ABCDEFGH" and map_room(sections, 11, 11)[2] != 0


def check_config(data):
    words = data.split()
    return len(words) == 2 and words[0] in (
        "automap", "hint_buttons", "fkey_buttons", "status_bar", "popup_buttons",
        "main_window", "input_window", "direction_buttons", "exp_bar") \
        and words[1] in ("enable", "disable", "flash")


# Each tag the client understands, with what its payload must look like.
PAYLOADS = {
    "login": lambda d: d == "Tester",
    "map": check_map,
    "walkfail": lambda d: d in [str(n) for n in range(8)],
    "dirs": lambda d: re.fullmatch(r"(on|off) [A-`]{2}", d),
    "areaname": lambda d: d != "",
    "combat": lambda d: True,
    "ncombat": lambda d: True,
    "uuid": lambda d: re.fullmatch(r"[0-9a-f]{32}", d),
    "enemyhp": lambda d: re.fullmatch(r"\d+ \S.*", d),
    "group": check_group,
    "xpp": lambda d: ints(d) and 1 <= len(d.split()) <= 8,
    "event": lambda d: d in ("kxpong", "logoff") or re.fullmatch(
        r"colorflash [0-9a-f]{6} [0-9a-f]{6} \d+( [0-9a-f]{6} \d+)*", d),
    "hp": lambda d: ints(d) and len(d.split()) == 6,
    "sound": lambda d: re.fullmatch(r"[a-z]+/[a-z]+", d),
    "bclear": lambda d: d == "",
    "window_create": check_window,
    "append": lambda d: d == "journal",
    "unappend": lambda d: d == "",
    "chdiv": lambda d: d in ("gossip", "newbie", "auction"),
    "chudiv": lambda d: d == "",
    "divert": lambda d: d in ("score", "who", "inventory", "journal"),
    "undivert": lambda d: d == "",
    "config": check_config,
    "skystate": check_skystate,
    "icons": lambda d: re.fullmatch(r"[01]{5}", d),
}


class DemoWorldTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = ServerProcess(temp_state(cls))
        cls.addClassCleanup(cls.server.stop)
        cls.cafile = cls.server.path("cert.pem")

    def client(self, **kw):
        c = Client(self.server.port, self.cafile, **kw)
        self.addCleanup(c.close)
        return c

    def test_login_switches_echo_off_for_the_password_and_hides_it(self):
        c = self.client()
        c.wait_text("By what name do you wish to be known? ")
        c.send_line("_Tarnlink DFLT0123456789abcdef0123456789ab 1.096-w32-alpha1")
        # A client still on its default identifier is given one.
        self.assertRegex(c.wait_tag("uuid"), r"^[0-9a-f]{32}$")
        c.send_line("Tester")
        events = c.wait(lambda ev: ev if ("echo", "off") in ev else None, "echo off")
        self.assertIn(b"Password: ", b"".join(e[1] for e in events if e[0] == "text"))
        # The client's trigger and the plain telnet offer, in that order.
        self.assertIn(bytes([255, 251, 1, 255, 254, 1]), c.raw)
        c.send_line("swordfish")
        after = c.wait(lambda ev: ev if any(e[:2] == ("tag", b"login") for e in ev) else None,
                       "login tag")
        kinds = [e[0] if e[0] != "tag" else e[1].decode() for e in after]
        self.assertLess(kinds.index("echo"), kinds.index("login"))
        self.assertEqual(("echo", "on"), next(e for e in after if e[0] == "echo"))
        self.assertIn(bytes([255, 252, 1, 255, 253, 1]), c.raw)
        self.assertEqual("Tester", next(e[2] for e in after if e[:2] == ("tag", b"login")).decode())
        c.wait_text("mv> ")
        log = self.server.read("received.log").splitlines()
        self.assertIn("_Tarnlink DFLT0123456789abcdef0123456789ab 1.096-w32-alpha1", log)
        self.assertIn("Tester", log)
        self.assertIn("<password hidden>", log)
        self.assertNotIn("swordfish", "\n".join(log))
        self.assertEqual([], c.oracle.warnings)

    def test_moves_send_map_dirs_and_areaname(self):
        c = self.client()
        c.login("Walker")
        c.wait_text("mv> ")
        # command, move character, dirs payload, area, extra check on the
        # lattice, square effect (between floors)
        table = [
            ("south", "C", "on AR", "Eastmere", None, ""),
            ("south", "C", "on BR", "Greenwood", None, ""),
            ("sw", "G", "on AC", "Greenwood", None, ""),
            ("neast", "E", "on BR", "Greenwood", None, ""),
            ("north", "A", "on AR", "Eastmere", None, ""),
            ("n", "A", "on CV", "Eastmere", ("north door", 0, 5, 5, "C"), ""),
            ("east", "B", "on SA", "Eastmere", ("west door", 1, 5, 5, "B"), ""),
            ("down", "@", "on IA", "Eastmere", ("up marker", None), "B"),
            ("up", "@", "on SA", "Eastmere", None, "A"),
        ]
        for command, move, dirs, area, extra, square in table:
            with self.subTest(command=command):
                c.send_line(command)
                events = c.wait(lambda ev: ev if any(e[:2] == ("tag", b"areaname") for e in ev)
                                else None, "areaname after " + command)
                tags = [(e[1].decode(), e[2].decode()) for e in events if e[0] == "tag"]
                names = [t[0] for t in tags]
                # The map comes first, then the exits, then the area.
                self.assertLess(names.index("map"), names.index("dirs"))
                self.assertLess(names.index("dirs"), names.index("areaname"))
                payload = dict(tags)
                got_move, sections, effect = decode_map(payload["map"])
                self.assertEqual(move, got_move)
                self.assertEqual(square, effect)
                self.assertNotEqual(0, map_room(sections, 11, 11)[2], "centre room missing")
                self.assertEqual(dirs, payload["dirs"])
                self.assertEqual(area, payload["areaname"])
                if extra and extra[0] in ("west door", "north door"):
                    _, section, row, col, char = extra
                    self.assertEqual(char, sections[section][row][col])
                if extra and extra[0] == "up marker":
                    self.assertTrue(map_room(sections, 11, 11)[1] & 8)
                c.wait_text("mv> ")
        self.assertEqual([], c.oracle.warnings)

    def test_walking_into_a_wall_sends_walkfail_and_stays(self):
        c = self.client()
        c.login("Bumper")
        c.wait_text("mv> ")
        for command, walkfail in [("northeast", "4"), ("se", "5"), ("swest", "6"),
                                  ("nw", "7"), ("up", None), ("down", None)]:
            with self.subTest(command=command):
                c.send_line(command)
                events = c.wait_text("mv> ")
                tags = [(e[1].decode(), e[2].decode()) for e in events if e[0] == "tag"]
                self.assertIn("Alas, you cannot go that way.",
                              b"".join(e[1] for e in events if e[0] == "text").decode())
                self.assertEqual([("walkfail", walkfail)] if walkfail else [], tags)
        c.send_line("south")
        self.assertEqual("on AR", c.wait_tag("dirs"))

    def test_chronicle_sends_numbered_lines_with_the_word_in_the_first(self):
        c = self.client()
        c.login("Reader")
        c.wait_text("mv> ")
        for command, count, word in [("chronicle 5000 ruby", 5000, "ruby"),
                                     ("chronicle 3", 3, "amethyst"),
                                     ("chronicle 0 opal", 1, "opal")]:
            with self.subTest(command=command):
                c.send_line(command)
                events = c.wait_text("mv> ")
                text = b"".join(e[1] for e in events if e[0] == "text").decode()
                lines = [l for l in text.split("\n") if l.startswith("Line ")]
                self.assertEqual(count, len(lines))
                self.assertIn("where the %s was found" % word, lines[0])
                self.assertTrue(lines[-1].startswith("Line %d of %d: " % (count, count)))
                self.assertEqual(1, text.count(word))

    def test_ping_is_answered_with_kxpong_before_and_after_login(self):
        c = self.client()
        c.send_line("kxping")
        self.assertEqual("kxpong", c.wait_tag("event"))
        c.login("Pinger")
        c.send_line("kxping")
        self.assertEqual("kxpong", c.wait_tag("event"))

    def test_quit_says_goodbye_and_closes_cleanly(self):
        c = self.client(ragged_eof_is_error=True)
        c.login("Leaver")
        c.send_line("quit")
        try:
            c.read_to_eof()
        except ssl.SSLEOFError:
            self.fail("server closed without TLS close_notify")
        text = c.oracle.plain_text()
        self.assertIn("Goodbye, Leaver.", text)
        self.assertIn(("event", "logoff"), c.oracle.tags())
        self.assertTrue(text.rstrip().endswith("Come back soon!"))

    def test_quit_check_only_answers_and_quit_f_leaves(self):
        c = self.client()
        c.login("Checker")
        c.send_line("quit -check")
        c.wait_text("You can quit safely here.")
        c.send_line("quit -f")
        c.read_to_eof()
        self.assertIn("Goodbye, Checker.", c.oracle.plain_text())

    def test_new_at_the_name_prompt_starts_character_creation(self):
        c = self.client()
        c.send_line("_Tarnlink DFLT0123456789abcdef0123456789ab 1.096-w32-alpha1")
        c.wait_text("known? ")
        c.send_line("new")
        c.wait_text("What name do you choose? ")
        self.assertIn(("event", "newcreate"), c.oracle.tags())

    def test_a_play_through_exercises_every_tag_with_valid_payloads(self):
        c = self.client()
        c.login("Tester")
        c.wait_text("mv> ")
        steps = [
            ("kxping", "event"),
            ("kxlwindow open score", None), ("score", "undivert"),
            ("kxlwindow open journal", None), ("note buy bread", "unappend"),
            ("tutorial", "config"),
            ("east", "sound"), ("west", "areaname"),
            ("south", "areaname"), ("south", "areaname"), ("south", "areaname"),
            ("east", "walkfail"),
            ("kill rat", "ncombat"),
            ("cast 'shocking grasp'", "icons"),
            ("gossip hello all", "chudiv"),
            ("quit", None),
        ]
        for command, until in steps:
            c.send_line(command)
            if until:
                c.wait_tag(until, timeout=15)
        c.read_to_eof(timeout=15)
        seen = {}
        for name, data in c.oracle.tags():
            seen.setdefault(name, []).append(data)
        for name, valid in PAYLOADS.items():
            with self.subTest(tag=name):
                self.assertIn(name, seen)
                for data in seen[name]:
                    self.assertTrue(valid(data), "bad %s payload %r" % (name, data))
        self.assertTrue({"b%d" % n for n in (1, 2, 3, 12)} <= set(seen))
        self.assertEqual({"bf%d" % n for n in range(1, 9)}, {n for n in seen if n.startswith("bf")})
        for name in seen:
            if re.fullmatch(r"b\d+", name):
                label, _, command = seen[name][0].partition("\n")
                self.assertTrue(label and command, name)
        self.assertTrue(set(seen) <= set(PAYLOADS) | {"b%d" % n for n in range(1, 13)}
                        | {"bf%d" % n for n in range(1, 9)}, sorted(seen))
        self.assertEqual([], c.oracle.warnings)
        text = c.oracle.plain_text()
        self.assertIn("\x1b[1m", text)
        self.assertIn("\x1b[36m", text)

    def test_two_players_at_once_play_separately(self):
        a = self.client()
        b = self.client()
        a.send_line("_Tarnlink AAAA 1")
        b.send_line("_Tarnlink BBBB 1")
        a.wait_text("known? ")
        b.wait_text("known? ")
        for c, name in ((a, "Alpha"), (b, "Beta")):
            c.send_line(name)
        for c in (a, b):
            c.wait(lambda ev: ("echo", "off") in ev, "echo off")
            c.send_line("pw")
        self.assertEqual("Alpha", a.wait_tag("login"))
        self.assertEqual("Beta", b.wait_tag("login"))
        a.wait_text("mv> ")
        b.wait_text("mv> ")
        a.send_line("west")
        b.send_line("east")
        self.assertEqual("on AE", a.wait_tag("dirs"))   # market: only east
        self.assertEqual("on SA", b.wait_tag("dirs"))   # tavern: west and down
        # Clients with an identifier of their own keep it.
        self.assertNotIn("uuid", [name for name, _ in a.oracle.tags()])


class ServerOptionsTest(unittest.TestCase):
    def test_only_loopback_addresses_are_accepted(self):
        state = temp_state(self)
        for host in ("192.0.2.1", "0.0.0.0", "example.com"):
            with self.subTest(host=host):
                done = subprocess.run([sys.executable, SERVER, "--host", host, "--port", "0",
                                       "--state-dir", state], capture_output=True, timeout=30)
                self.assertNotEqual(0, done.returncode)
                self.assertIn(b"--host", done.stderr)


if __name__ == "__main__":
    unittest.main()
