#!/usr/bin/env python3
"""Writes realistic game output for the stream mode: 80-column ANSI-coloured
room, fight and chat text with "hp", "map" and "chdiv"/"chudiv" records
mixed in, in roughly the proportions of a busy play session.

    python3 tools/gameserver/make_stream.py --size-mb 20 --out stream.bin
"""

import argparse
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import automap  # noqa: E402
import wire  # noqa: E402
from world import BOLD, DIRECTIONS, RESET, ansi, build_world  # noqa: E402

WORDS = ("the a an old dark narrow wide quiet busy stone wooden iron guard "
         "merchant rat wolf sword shield tavern road forest river hill tower "
         "gate market light shadow wind rain smoke ale bread coin cloak "
         "walks runs waits looks shouts whispers laughs grumbles sits stands "
         "north south east west slowly quickly carefully and but with from "
         "into over under near beside behind").split()
NAMES = ["Mira", "Bryn", "Harl", "Osric", "Tamsin", "Wendel", "Ysolde", "Corvin"]
CHANNELS = ["gossip", "newbie", "trade", "clan"]
COLORS = [31, 32, 33, 34, 35, 36, 37]


def sentence(rng, width=80):
    """One line of prose no longer than width, with a coloured word or two."""
    words = []
    length = 0                      # visible characters, escapes not counted
    while True:
        word = rng.choice(WORDS)
        if length + len(word) + 1 > width - 2:
            break
        length += len(word) + 1
        if rng.random() < 0.08:
            word = "%s%s%s%s" % (BOLD, ansi(rng.choice(COLORS)), word, RESET)
        words.append(word)
        if length > width * 0.6 and rng.random() < 0.15:
            break
    text = " ".join(words)
    return text[:1].upper() + text[1:] + "."


class Generator:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.world = build_world()
        self.keys = list(self.world.rooms)
        self.hp = 120
        self.maps = {}                  # (room, move) -> payload; the world is static

    def map_payload(self, key, move):
        if (key, move) not in self.maps:
            self.maps[(key, move)] = automap.build_lattice(self.world, key).encode(move)
        return self.maps[(key, move)]

    def room_block(self):
        rng = self.rng
        key = rng.choice(self.keys)
        room = self.world.rooms[key]
        move = rng.choice([d for d in DIRECTIONS if d in automap.MOVE_CHAR])
        parts = [wire.text("%s%s%s%s\n" % (BOLD, ansi(36), room.name, RESET))]
        for _ in range(rng.randint(2, 5)):
            parts.append(wire.text(sentence(rng) + "\n"))
        parts.append(wire.tag("map", self.map_payload(key, move)))
        exits = self.world.exits_value(key)
        parts.append(wire.tag("dirs", "on %s%s" % (chr(65 + exits // 32), chr(65 + exits % 32))))
        parts.append(wire.tag("areaname", room.area))
        return b"".join(parts)

    def fight_block(self):
        rng = self.rng
        self.hp = max(10, min(120, self.hp + rng.randint(-12, 9)))
        return b"".join([
            wire.text("%s%s%s\n" % (ansi(31), sentence(rng), RESET)),
            wire.tag("hp", "%d 120 %d 100 %d 100" % (self.hp, rng.randint(0, 100),
                                                      rng.randint(0, 100))),
        ])

    def chat_block(self):
        rng = self.rng
        channel = rng.choice(CHANNELS)
        return b"".join([
            wire.tag("chdiv", channel),
            wire.text("%s%s[%s] %s: %s%s\n" % (BOLD, ansi(35), channel, rng.choice(NAMES),
                                                RESET, sentence(rng, 60))),
            wire.flag_tag("chudiv"),
        ])

    def prose_block(self):
        rng = self.rng
        return b"".join(wire.text(sentence(rng) + "\n") for _ in range(rng.randint(1, 6)))

    def block(self):
        pick = self.rng.random()
        # Mostly prose; a move (with its 1 KB map) every twenty-five blocks.
        if pick < 0.04:
            return self.room_block()
        if pick < 0.24:
            return self.fight_block()
        if pick < 0.40:
            return self.chat_block()
        return self.prose_block()


class PanelRecords:
    """The panels' records, one after another: "hp", "group" and "skystate"
    in turn, each with values that move, as in a long fight at dusk."""

    def __init__(self, rng):
        self.rng = rng
        self.turn = 0
        self.minute = 0

    def next(self):
        rng = self.rng
        self.turn += 1
        kind = self.turn % 3
        if kind == 0:
            return wire.tag("hp", "%d 120 %d 100 %d 100" % (
                rng.randint(1, 120), rng.randint(0, 100), rng.randint(0, 100)))
        if kind == 1:
            return wire.tag("group", "%d 120 80 100 90 100 Streamer\n%d 110 40 60 80 100 Bryn\n"
                            "%d 40 0 0 20 20 .wolf companion\n" % (
                                rng.randint(1, 120), rng.randint(1, 110), rng.randint(1, 40)))
        self.minute = (self.minute + 1) % 1440
        return wire.tag("skystate", "110 3 %d %d:%02d" % (self.minute, self.minute // 60, self.minute % 60))


def write_stream(path, size_bytes, seed=1, panel_tags_every=0):
    """panel_tags_every N > 0: after the blocks, one panel record for every
    N lines of text."""
    gen = Generator(seed)
    panels = PanelRecords(random.Random(seed + 1))
    written = 0
    lines = 0
    with open(path, "wb") as f:
        while written < size_bytes:
            block = gen.block()
            if panel_tags_every > 0:
                before = lines // panel_tags_every
                lines += block.count(b"\n")
                block += b"".join(panels.next() for _ in range(lines // panel_tags_every - before))
            f.write(block)
            written += len(block)
    return written


def main(argv=None):
    p = argparse.ArgumentParser(description="Generate realistic game output for --stream.")
    p.add_argument("--size-mb", type=float, default=20.0, help="size in MB (10^6 bytes)")
    p.add_argument("--out", required=True, help="output file")
    p.add_argument("--seed", type=int, default=1, help="random seed (same seed, same file)")
    p.add_argument("--panel-tags-every", type=int, default=0, metavar="N",
                   help="add one hp/group/skystate record for every N lines of text")
    args = p.parse_args(argv)
    if args.size_mb <= 0:
        p.error("--size-mb must be positive")
    written = write_stream(args.out, int(args.size_mb * 1e6), args.seed, args.panel_tags_every)
    print("wrote %d bytes to %s" % (written, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
