"""Encodes the neighbourhood of a room as the client's "map" payload.

The payload is a 23 by 23 lattice centred on the player: rooms sit on
odd/odd cells, connectors between them on odd/even and even/odd cells,
corners (the two diagonals) on even/even cells. Values are sent as
characters 64 + value, every section line ends in a newline, and no byte
is ever ';' (the client could not frame it).
"""

GRID = 23
CENTRE = 11

WALL = 4
OPEN = 0

# Move direction character at the start of the payload.
MOVE_CHAR = {"north": "A", "east": "B", "south": "C", "west": "D",
             "northeast": "E", "southeast": "F", "southwest": "G",
             "northwest": "H"}
NO_MOVE = "@"

# Optional last character: the growing ("A") or shrinking ("B") square.
EFFECT_GROW = "A"
EFFECT_SHRINK = "B"


def level_effect(direction):
    """The square effect of a move between floors: a climb grows the
    square, a descent shrinks it; moves on one floor have none."""
    return {"up": EFFECT_GROW, "down": EFFECT_SHRINK}.get(direction)


def _val(value):
    if not 0 <= value < 63:
        raise ValueError("map value out of range: %d" % value)
    return chr(64 + value)


class Lattice:
    """The cells of one payload, all 0 to start with."""

    def __init__(self):
        self.cells = [[0] * GRID for _ in range(GRID)]
        self.diag_down = [[0] * GRID for _ in range(GRID)]  # upper-left to lower-right
        self.diag_up = [[0] * GRID for _ in range(GRID)]    # upper-right to lower-left
        self.rooms = {}                                      # (x, y) -> (terrain, flags, seed, extra)

    def encode(self, move_dir=None, effect=None):
        out = [MOVE_CHAR.get(move_dir, NO_MOVE), "\n"]
        for y in range(0, GRID, 2):                       # horizontal connectors
            out.append("".join(_val(self.cells[y][x]) for x in range(1, GRID, 2)))
            out.append("\n")
        for y in range(1, GRID, 2):                       # vertical connectors
            out.append("".join(_val(self.cells[y][x]) for x in range(0, GRID, 2)))
            out.append("\n")
        for grid in (self.diag_down, self.diag_up):       # corners
            for y in range(0, GRID, 2):
                out.append("".join(_val(grid[y][x]) for x in range(0, GRID, 2)))
                out.append("\n")
        for y in range(1, GRID, 2):                       # rooms, four values each
            row = []
            for x in range(1, GRID, 2):
                room = self.rooms.get((x, y), (0, 0, 0, 0))
                row.append("".join(_val(v) for v in room))
            out.append("".join(row))
            out.append("\n")
        if effect:
            out.append(effect)
        return "".join(out)


def build_lattice(world, here):
    """The lattice around room `here` of `world` (rooms on the same level)."""
    lat = Lattice()
    centre = world.rooms[here]

    def cell_of(room):
        return (CENTRE + 2 * (room.x - centre.x), CENTRE + 2 * (room.y - centre.y))

    placed = {}
    for room in world.rooms.values():
        if room.level != centre.level:
            continue
        cx, cy = cell_of(room)
        if 0 < cx < GRID and 0 < cy < GRID:
            flags = room.flags
            if "up" in room.exits:
                flags |= 8
            if "down" in room.exits:
                flags |= 16
            lat.rooms[(cx, cy)] = (room.terrain, flags, room.seed, 0)
            placed[(cx, cy)] = room

    # Every side and corner of a placed room is a wall unless an exit
    # leads through it (from either room); doors keep their colour mark.
    openings = []
    for (cx, cy), room in placed.items():
        for direction, (dx, dy) in STEPS.items():
            bx, by = cx + dx, cy + dy
            if not (0 <= bx < GRID and 0 <= by < GRID):
                continue
            grid = _grid_for(lat, dx, dy)
            grid[by][bx] = WALL
            if direction in room.exits:
                openings.append((grid, bx, by, room.doors.get(direction, OPEN)))
    for grid, bx, by, value in openings:
        grid[by][bx] = value
    return lat


STEPS = {"north": (0, -1), "south": (0, 1), "east": (1, 0), "west": (-1, 0),
         "northeast": (1, -1), "southeast": (1, 1), "southwest": (-1, 1),
         "northwest": (-1, -1)}


def _grid_for(lat, dx, dy):
    if dx and dy:
        return lat.diag_down if dx == dy else lat.diag_up
    return lat.cells
