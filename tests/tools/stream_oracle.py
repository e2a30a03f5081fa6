"""A test-side model of how the client cuts the server's byte stream: text,
telnet echo switches and semicolon-framed records, with the client's limits
(names below 64 characters, data below 15,000 bytes, CR dropped in data).

It reports every case the client would warn about, so a test can insist
that the server's output parses cleanly.
"""

TEXT, IAC_SEEN, OPTION, SEMI, START_NAME, END_NAME, DATA, FLAG_NAME = 1, 10, 11, 20, 21, 22, 23, 30


class StreamOracle:
    def __init__(self):
        self.state = TEXT
        self.command = 0
        self.start_name = bytearray()
        self.end_name = bytearray()
        self.data = bytearray()
        self.text = bytearray()
        self.events = []      # ("text", bytes) | ("tag", name, data) | ("echo", "off"/"on")
        self.warnings = []

    def _flush(self):
        if self.text:
            self.events.append(("text", bytes(self.text)))
            self.text.clear()

    def feed(self, chunk):
        for b in chunk:
            self._byte(b)
        self._flush()
        return self

    def _byte(self, b):
        s = self.state
        if s == TEXT:
            if b == 255:
                self._flush()
                self.state = IAC_SEEN
            elif b == 7:
                pass
            elif b == 59:
                self._flush()
                self.state = SEMI
            else:
                self.text.append(b)
        elif s == IAC_SEEN:
            self.command = b
            self.state = OPTION if b in (251, 252, 253, 254) else TEXT
        elif s == OPTION:
            if b == 1 and self.command == 254:
                self.events.append(("echo", "off"))
            elif b == 1 and self.command == 253:
                self.events.append(("echo", "on"))
            self.state = TEXT
        elif s == SEMI:
            if b == 59:
                self.text.append(59)
                self.state = TEXT
            elif b in (ord("t"), ord("s")):
                if self.start_name:
                    self.warnings.append("double start tags, previous %r" % bytes(self.start_name))
                self.start_name.clear()
                self.end_name.clear()
                self.data.clear()
                self.state = FLAG_NAME if b == ord("t") else START_NAME
            elif b == ord("e"):
                if not self.start_name:
                    self.warnings.append("end tag without start tag")
                self.end_name.clear()
                self.state = END_NAME
            else:
                self.warnings.append("semicolon found before %r" % bytes([b]))
                self.text += bytes([59, b])
                self.state = TEXT
        elif s == START_NAME:
            if b == 59:
                self.data.clear()
                self.state = DATA
            else:
                self.start_name.append(b)
                if len(self.start_name) >= 64:
                    self.warnings.append("start tag name too long")
                    self.start_name.clear()
                    self.state = TEXT
        elif s == DATA:
            if b == 59:
                self.events.append(("tag", bytes(self.start_name), bytes(self.data)))
                self.state = SEMI
            elif b != 13:
                self.data.append(b)
                if len(self.data) >= 15000:
                    self.warnings.append("tag data too long")
                    self.data.clear()
                    self.state = TEXT
        elif s == END_NAME:
            if b == 59:
                if self.end_name != self.start_name:
                    self.warnings.append("end tag %r does not match %r"
                                         % (bytes(self.end_name), bytes(self.start_name)))
                self.start_name.clear()
                self.end_name.clear()
                self.state = TEXT
            else:
                self.end_name.append(b)
                if len(self.end_name) >= 64:
                    self.warnings.append("end tag name too long")
                    self.end_name.clear()
                    self.state = TEXT
        elif s == FLAG_NAME:
            if b == 59:
                self.events.append(("tag", bytes(self.start_name), b""))
                self.start_name.clear()
                self.state = TEXT
            else:
                self.start_name.append(b)
                if len(self.start_name) >= 64:
                    self.warnings.append("data-less tag name too long")
                    self.start_name.clear()
                    self.state = TEXT

    def tags(self):
        return [(e[1].decode("latin-1"), e[2].decode("latin-1"))
                for e in self.events if e[0] == "tag"]

    def plain_text(self):
        return b"".join(e[1] for e in self.events if e[0] == "text").decode("latin-1")


def decode_map(payload):
    """Sections of a map payload as the client's reader sees them.

    Returns (move character, [section line lists], effect) and raises
    AssertionError on any line the client would reject as too long or any
    section that ends without its newline.
    """
    assert payload, "empty map"
    move = payload[0]
    pos = payload.index("\n") + 1
    shapes = [("1", 12, 11), ("2", 11, 12), ("2a", 12, 12), ("2b", 12, 12), ("3", 11, 44)]
    sections = []
    for name, rows, width in shapes:
        lines = []
        for _ in range(rows):
            end = payload.find("\n", pos)
            assert end >= 0, "section %s ends without newline" % name
            line = payload[pos:end]
            assert len(line) <= width, "section %s line too long: %r" % (name, line)
            lines.append(line)
            pos = end
            while pos < len(payload) and payload[pos] == "\n":
                pos += 1
        sections.append(lines)
    return move, sections, payload[pos:]


def map_room(sections, x, y):
    """(terrain, flags, seed, extra) of the room at lattice cell (x, y), both odd."""
    line = sections[4][(y - 1) // 2]
    i = (x - 1) // 2 * 4
    return tuple(ord(c) - 64 for c in line[i:i + 4])
