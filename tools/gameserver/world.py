"""The demo world: ten rooms around the town of Eastmere and the forest
south of it, laid out on a grid so the automap can draw them.

Coordinates: x grows east, y grows south; `level` separates floors
(the tower top above, the cellar below), which the map shows one at a time.
"""

from dataclasses import dataclass, field

ESC = "\x1b"


def ansi(code):
    """One single-parameter colour sequence (the client reads one number)."""
    return "%s[%dm" % (ESC, code)


RESET = ansi(0)
BOLD = ansi(1)

# Walking: command words, the direction they name, its walkfail number and
# its bit in the "dirs" exits value.
DIRECTIONS = {
    "north": (0, 1), "east": (1, 4), "south": (2, 16), "west": (3, 64),
    "northeast": (4, 2), "southeast": (5, 8), "southwest": (6, 32),
    "northwest": (7, 128), "up": (None, 256), "down": (None, 512),
}
ALIASES = {
    "n": "north", "e": "east", "s": "south", "w": "west",
    "ne": "northeast", "se": "southeast", "sw": "southwest", "nw": "northwest",
    "neast": "northeast", "seast": "southeast", "swest": "southwest",
    "nwest": "northwest", "u": "up", "d": "down",
}
REVERSE = {"north": "south", "south": "north", "east": "west", "west": "east",
           "northeast": "southwest", "southwest": "northeast",
           "northwest": "southeast", "southeast": "northwest",
           "up": "down", "down": "up"}

GREEN_DOOR = 2
RED_DOOR = 3


@dataclass
class Room:
    key: str
    name: str
    area: str
    x: int
    y: int
    level: int
    terrain: int
    seed: int
    outdoors: bool
    description: str
    flags: int = 0                      # 1 star, 2 road, 4 path (8/16 from up/down exits)
    exits: dict = field(default_factory=dict)
    doors: dict = field(default_factory=dict)
    overcast: bool = False
    hints: list = field(default_factory=list)   # (label, command)
    sound: str = ""                     # played on arrival
    monster: str = ""                   # something to fight here


class World:
    def __init__(self):
        self.rooms = {}
        self.start = "square"

    def add(self, room):
        self.rooms[room.key] = room
        return room

    def link(self, a, direction, b, door=None):
        """Two-way exit; a door colours the connector on the map."""
        self.rooms[a].exits[direction] = b
        self.rooms[b].exits[REVERSE[direction]] = a
        if door:
            self.rooms[a].doors[direction] = door
            self.rooms[b].doors[REVERSE[direction]] = door

    def exits_value(self, key):
        value = 0
        for direction in self.rooms[key].exits:
            value |= DIRECTIONS[direction][1]
        return value


def _c(color, words):
    return "%s%s%s%s" % (BOLD, ansi(color), words, RESET)


def build_world():
    w = World()
    w.add(Room("square", "Town Square", "Eastmere", 0, 0, 0, 10, 11, True,
               "Cobblestones worn smooth by a thousand carts spread out around a "
               "dry fountain. The %s lies to the east, the %s to the west, and "
               "the old %s rises to the north. A wide road leads south to the "
               "town gate." % (_c(33, "Rusty Lantern"), _c(32, "market"),
                               _c(37, "watchtower")),
               flags=2, sound="ambient/town",
               hints=[("Tutorial", "tutorial")]))
    w.add(Room("tower", "Foot of the Watchtower", "Eastmere", 0, -1, 0, 11, 17, False,
               "Narrow stone stairs wind up the inside of the tower. Arrow slits "
               "let in thin blades of light. The square is back to the south."))
    w.add(Room("towertop", "Top of the Watchtower", "Eastmere", 0, -1, 1, 1, 23, True,
               "Wind tugs at your cloak. From up here the whole town and the %s "
               "to the south are laid out below you." % _c(32, "Greenwood"),
               flags=1, sound="ambient/wind"))
    w.add(Room("tavern", "The Rusty Lantern", "Eastmere", 1, 0, 0, 2, 29, False,
               "A low, smoky common room. %s polishes a mug behind the bar and "
               "nods at you. A trapdoor behind the bar leads down." % _c(36, "Old Harl"),
               sound="misc/bell", hints=[("Rest", "rest")]))
    w.add(Room("cellar", "Tavern Cellar", "Eastmere", 1, 0, -1, 22, 31, False,
               "Barrels of ale line the damp walls. Something skitters in the dark."))
    w.add(Room("market", "Market Street", "Eastmere", -1, 0, 0, 9, 37, True,
               "Stalls crowd both sides of the street. A trader shouts the price "
               "of %s." % _c(31, "fresh apples"), flags=2))
    w.add(Room("gate", "South Gate", "Eastmere", 0, 1, 0, 10, 41, True,
               "Two bored guards lean on their spears beside the open gate. The "
               "road leaves town to the south.", flags=2))
    w.add(Room("path", "Forest Path", "Greenwood", 0, 2, 0, 4, 43, True,
               "Tall trees close in over a muddy path. A faint trail branches off "
               "to the %s." % _c(33, "southwest"), flags=4, overcast=True,
               sound="ambient/forest"))
    w.add(Room("clearing", "Sunny Clearing", "Greenwood", 0, 3, 0, 3, 47, True,
               "Grass and wildflowers fill a round clearing. %s watches you from "
               "the long grass." % _c(31, "A giant rat"), flags=4,
               monster="a giant rat", hints=[("Fight rat", "kill rat")]))
    w.add(Room("oak", "Under the Old Oak", "Greenwood", -1, 3, 0, 5, 53, True,
               "A vast oak spreads its branches over moss and fallen acorns. "
               "The trail leads back northeast.", overcast=True))
    w.link("square", "north", "tower", door=RED_DOOR)
    w.link("tower", "up", "towertop")
    w.link("square", "east", "tavern", door=GREEN_DOOR)
    w.link("tavern", "down", "cellar")
    w.link("square", "west", "market")
    w.link("square", "south", "gate")
    w.link("gate", "south", "path")
    w.link("path", "south", "clearing")
    w.link("path", "southwest", "oak")
    return w
