#!/usr/bin/python3
"""Prints what the accessibility bus shows of one application, one object a
line: "text <name>: <text>" for text objects, "description <name>:
<description>" for objects that have one, "focused <name>" for the object
with the keyboard focus. Exit status 2 when the application is not (yet) on
the bus. Run under /usr/bin/python3: Debian's pyatspi is built for it."""

import sys

import pyatspi

MAX_OBJECTS = 5000


def one_line(text):
    return text.replace("\n", "\\n")


def walk(root):
    seen = 0
    stack = [root]
    while stack and seen < MAX_OBJECTS:
        acc = stack.pop()
        seen += 1
        try:
            name = acc.name or ""
            role = acc.getRoleName()
            if role == "text":
                text = acc.queryText()
                print("text %s: %s" % (name, one_line(text.getText(0, -1))))
            if acc.description:
                print("description %s: %s" % (name, one_line(acc.description)))
            if acc.getState().contains(pyatspi.STATE_FOCUSED):
                print("focused %s" % name)
            stack.extend(acc[i] for i in range(acc.childCount - 1, -1, -1))
        except Exception as exc:  # an object that went away while read
            print("gone %s" % exc)


def main():
    wanted = sys.argv[1] if len(sys.argv) > 1 else "vornhold"
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop[i]
        if app is not None and app.name == wanted:
            walk(app)
            return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
