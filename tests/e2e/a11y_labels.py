"""Prints the name of every label of the running client ("vornhold") as
the desktop's accessibility bus shows it, one per line. argv[1] is the
session bus the client was started on."""

import os
import sys

os.environ["DBUS_SESSION_BUS_ADDRESS"] = sys.argv[1]
import pyatspi  # noqa: E402  (reads the bus address when imported)


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name != "vornhold":
            continue
        stack = [app]
        while stack:
            node = stack.pop()
            try:
                if node.getRoleName() == "label" and node.name:
                    print(node.name)
                stack.extend(child for child in node if child is not None)
            except Exception:  # a window going away meanwhile
                pass


main()
