"""Byte-level building blocks of the game stream: tagged records, telnet
echo switches and the escape syntax used by scenario files.

Everything returns bytes ready for the socket. Tag names and data are
checked here because the client has no escape for a semicolon inside a
record: one stray ';' would cut the record and spill the rest as text.
"""

import re

IAC = 255
WILL, WONT, DO, DONT = 251, 252, 253, 254
OPT_ECHO = 1

# The client's parser gives up on names of 64 characters and on data of
# 15,000 bytes; stay inside both so a record is never silently dropped.
MAX_TAG_NAME = 63
MAX_TAG_DATA = 14999


class WireError(ValueError):
    """A record that the client could not parse as intended."""


def _as_bytes(value):
    if isinstance(value, bytes):
        return value
    return str(value).encode("latin-1")


def _check_name(name):
    if not name or len(name) > MAX_TAG_NAME:
        raise WireError("tag name must have 1..%d bytes: %r" % (MAX_TAG_NAME, name))
    if b";" in name or b"\r" in name:
        raise WireError("tag name may not contain ';' or CR: %r" % name)


def tag(name, data):
    """A record with data: ";sNAME;DATA;eNAME;"."""
    name = _as_bytes(name)
    data = _as_bytes(data)
    _check_name(name)
    if b";" in data:
        raise WireError("tag data may not contain ';': %r" % data[:60])
    if len(data) > MAX_TAG_DATA:
        raise WireError("tag data longer than %d bytes" % MAX_TAG_DATA)
    return b";s" + name + b";" + data + b";e" + name + b";"


def flag_tag(name):
    """A record without data: ";tNAME;"."""
    name = _as_bytes(name)
    _check_name(name)
    return b";t" + name + b";"


def text(value):
    """Plain text for the scrollback: a literal ';' travels doubled."""
    return _as_bytes(value).replace(b";", b";;")


def echo_off():
    """Password prompt follows: the client hides what is typed.

    The client reacts to DONT ECHO; WILL ECHO goes along for ordinary
    telnet programs, which stop echoing when the server offers to echo.
    """
    return bytes([IAC, WILL, OPT_ECHO, IAC, DONT, OPT_ECHO])


def echo_on():
    """Normal typing again (DO ECHO for the client, WONT ECHO for telnet)."""
    return bytes([IAC, WONT, OPT_ECHO, IAC, DO, OPT_ECHO])


_ESCAPE = re.compile(rb"\\(x[0-9A-Fa-f]{2}|.)", re.S)
_SIMPLE = {b"n": b"\n", b"r": b"\r", b"t": b"\t", b"\\": b"\\",
           b"e": b"\x1b", b"a": b"\x07", b"0": b"\x00", b"s": b" "}


def unescape(value):
    """Turn a scenario text with \\n \\r \\t \\e \\a \\0 \\s \\\\ \\xHH into bytes.

    Unknown escapes are an error rather than a guess, so a typo in a
    scenario shows up at load time instead of as a strange test failure.
    """
    raw = _as_bytes(value)

    def one(match):
        code = match.group(1)
        if code[:1] == b"x" and len(code) == 3:
            return bytes([int(code[1:], 16)])
        if code in _SIMPLE:
            return _SIMPLE[code]
        raise WireError("unknown escape \\%s" % code.decode("latin-1"))

    return _ESCAPE.sub(one, raw)


def printable(line):
    """One received line as a single printable log line (\\xHH for others)."""
    out = []
    for byte in line:
        if byte == 0x5C:
            out.append("\\\\")
        elif 32 <= byte < 127:
            out.append(chr(byte))
        elif byte == 9:
            out.append("\\t")
        elif byte == 13:
            out.append("\\r")
        else:
            out.append("\\x%02X" % byte)
    return "".join(out)
