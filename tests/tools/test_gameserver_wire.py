"""Framing helpers and map encoding of the local game server."""

import unittest

import gs_helpers  # noqa: F401  (puts the server's modules on the path)
import automap
import wire
from stream_oracle import StreamOracle, decode_map, map_room
from world import build_world


class WireTest(unittest.TestCase):
    def test_scenario_escapes(self):
        table = [
            ("plain", b"plain"),
            ("a\\nb\\r\\t", b"a\nb\r\t"),
            ("\\xFF\\xfb\\x01", b"\xff\xfb\x01"),
            ("\\e[1m\\a\\0", b"\x1b[1m\x07\x00"),
            ("back\\\\slash\\sspace", b"back\\slash space"),
            ("\\x4", None),
            ("\\q", None),
        ]
        for text, expected in table:
            with self.subTest(text=text):
                if expected is None:
                    with self.assertRaises(wire.WireError):
                        wire.unescape(text)
                else:
                    self.assertEqual(expected, wire.unescape(text))

    def test_records_the_client_could_not_frame_are_refused(self):
        bad = [("hp", "1;2"), ("", "x"), ("a;b", "x"), ("x" * 64, "x"), ("hp", "x" * 15000)]
        for name, data in bad:
            with self.subTest(name=name[:10], data=data[:10]):
                with self.assertRaises(wire.WireError):
                    wire.tag(name, data)
        self.assertEqual(b";s" + b"n" * 63 + b";" + b"d" * 14999 + b";e" + b"n" * 63 + b";",
                         wire.tag("n" * 63, "d" * 14999))

    def test_records_text_and_echo_parse_as_the_client_parses(self):
        stream = (wire.text("a;b ") + wire.tag("hp", "1 2 3 4 5 6") + wire.flag_tag("bclear")
                  + wire.echo_off() + wire.text("x") + wire.echo_on()
                  + wire.tag("group", "1 2 3 4 5 6 Al\r\n"))
        oracle = StreamOracle()
        for i in range(len(stream)):          # split at every byte: state survives reads
            oracle.feed(stream[i:i + 1])
        self.assertEqual([], oracle.warnings)
        self.assertEqual([("hp", "1 2 3 4 5 6"), ("bclear", ""), ("group", "1 2 3 4 5 6 Al\n")],
                         oracle.tags())
        self.assertEqual("a;b x", oracle.plain_text())
        self.assertEqual(["off", "on"], [e[1] for e in oracle.events if e[0] == "echo"])


class MapTest(unittest.TestCase):
    def test_every_room_encodes_a_well_formed_map_with_walls_and_exits(self):
        world = build_world()
        steps = automap.STEPS
        for key, room in world.rooms.items():
            with self.subTest(room=key):
                payload = automap.build_lattice(world, key).encode("north")
                self.assertNotIn(";", payload)
                self.assertLess(len(payload), 4080)
                self.assertTrue(all(c == "\n" or 64 <= ord(c) < 127 for c in payload))
                move, sections, effect = decode_map(payload)
                self.assertEqual(("A", ""), (move, effect))
                self.assertEqual([11, 12, 12, 12, 44], [len(s[0]) for s in sections])
                terrain, flags, seed, _ = map_room(sections, 11, 11)
                self.assertEqual((room.terrain, room.seed), (terrain, seed))
                for direction, (dx, dy) in steps.items():
                    x, y = 11 + dx, 11 + dy
                    if dx and dy:
                        grid = sections[2] if dx == dy else sections[3]
                        value = ord(grid[y // 2][x // 2]) & 0x3F
                    elif dy:
                        value = ord(sections[0][y // 2][(x - 1) // 2]) - 64
                    else:
                        value = ord(sections[1][(y - 1) // 2][x // 2]) - 64
                    expected = room.doors.get(direction, 0) if direction in room.exits else 4
                    self.assertEqual(expected, value, direction)
                    if direction in room.exits:
                        target = world.rooms[room.exits[direction]]
                        neighbour = map_room(sections, 11 + 2 * dx, 11 + 2 * dy)
                        self.assertEqual(target.seed, neighbour[2])

    def test_move_character_and_effect(self):
        world = build_world()
        table = [("north", None, "A", ""), ("southwest", None, "G", ""), (None, None, "@", ""),
                 ("up", None, "@", ""), (None, automap.EFFECT_GROW, "@", "A")]
        for move, effect, char, tail in table:
            with self.subTest(move=move, effect=effect):
                got = decode_map(automap.build_lattice(world, "square").encode(move, effect))
                self.assertEqual((char, tail), (got[0], got[2]))


if __name__ == "__main__":
    unittest.main()
