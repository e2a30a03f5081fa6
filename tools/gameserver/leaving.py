"""Creating a new character and leaving the game, as the client's
confirmation dialogs meet them: the "newcreate" event that puts the client
in character-creation mode, and "quit -check" / "quit -f"."""

import wire

# Typed at the name prompt, starts a new character.
NEW_CHARACTER_WORD = "new"


def start_creation(session):
    """The client shows its newbie dialogs from here until the login."""
    session.send(wire.tag("event", "newcreate"),
                 "A new adventurer! Your new character is not saved until you\n"
                 "finish. What name do you choose? ")


def quit_command(session, rest):
    """"quit -check" only answers; "quit -f" leaves even from a fight.
    Returns True when the character logs off."""
    option = rest.strip().lower()
    if option == "-check":
        if session.fight:
            session.send("You are fighting! Quitting now would be unwise.\n")
        else:
            session.send("You can quit safely here.\n")
        return False
    if session.fight and option != "-f":
        session.send("No way! You are fighting for your life!\n")
        return False
    session.send(wire.tag("event", "logoff"),
                 "Goodbye, %s. Come back soon!\n" % session.name)
    return True
