"""The demo game played on one connection: login, walking, chat, a fight,
popups, the sky, sounds, buttons and the server-driven display commands.

Single-threaded per connection: timed events (fight rounds, tutorial
steps) sit in a small queue that the read loop runs when they fall due.
"""

import heapq
import itertools
import re
import time
import uuid

import automap
import chatter
import leaving
import sky
import wire
from connection import Closed
from world import ALIASES, BOLD, DIRECTIONS, RESET, ansi, build_world

GREETING = b"_Tarnlink "
NAME_RE = re.compile(r"^[A-Za-z]{2,15}$")

FKEYS = ["look", "score", "cast 'burning hands'", "cast 'shocking grasp'",
         "cast 'sickening touch'", "wield sword", "sleep", "wake"]
SPELLS = {"burning hands": 2, "shocking grasp": 3, "sickening touch": 4}
POPUPS = [  # name, title, columns rows, command, options
    ("score", "Character sheet", "44 12", "score", ""),
    ("who", "Who is online", "40 8", "who", "noscroll"),
    ("journal", "Journal", "50 10", "journal", "nowrap"),
    ("inventory", "Inventory", "36 8", "inventory", "menuonly"),
]
TUTORIAL = [  # text, config command
    ("The map in the corner shows where you are.", "automap flash"),
    ("These bars show your health, mana and movement.", "status_bar flash"),
    ("Hint buttons offer commands that fit the moment.", "hint_buttons flash"),
    ("Function keys F1 to F8 run your macros.", "fkey_buttons enable"),
    ("Popup buttons open extra windows.", "popup_buttons flash"),
    ("The direction pad lights the exits of the room.", "direction_buttons enable"),
    ("Your experience bar fills as you fight.", "exp_bar enable"),
    ("Everything the world says appears here.", "main_window flash"),
    ("And you type your commands down here.", "input_window flash"),
    ("Page Up or the wheel scrolls back; with Preferences > Split Scrollback on,"
     " new text keeps showing below. Select text with the mouse, then"
     " middle-click the input line to paste it.", None),
    ("Type //speak on to hear the world read aloud; Control-Shift H hushes it,"
     " Alt 1 to Alt 0 repeat the last lines.", None),
    ("Type //log on to keep a log of your session on disk (//log alone says where).",
     "main_window flash"),
    ("Type chronicle 5000 amethyst, then Control F and amethyst to find the old line.", None),
    ("Type crash to drop the connection; Control R connects again, or let"
     " Preferences > Reconnect Automatically do it.", None),
    ("Playing with a screen reader? Type //screenreader on; //status says every panel in words.",
     None),
]
ROUND_SECONDS = 0.6
TUTORIAL_SECONDS = 1.0


# The chronicle command: at most this many lines, and what they say.
CHRONICLE_MAX = 100000
CHRONICLE_TEXT = [
    "the watch changed at the south gate.",
    "a merchant sold three barrels of salt fish.",
    "rain over the Greenwood, the path turned to mud.",
    "the tavern keeper swept the cellar steps.",
    "two travellers asked the way to the old oak.",
]


def clock_text(minute):
    hour = (minute // 60) % 24
    suffix = "am" if hour < 12 else "pm"
    return "%d:%02d %s" % ((hour + 11) % 12 + 1, minute % 60, suffix)


class DemoSession:
    def __init__(self, conn, out):
        self.conn = conn
        self.out = out
        self.world = build_world()
        self.state = "name"            # name -> password -> playing
        self.name = ""
        self.room = self.world.start
        self.hp, self.hp_max = 120, 120
        self.mana, self.mana_max = 80, 100
        self.moves, self.moves_max = 100, 100
        self.xp = [420, 150]           # tenths of a percent, sorted by the client
        self.minute = 7 * 60
        self.wielding = False
        self.asleep = False
        self.spells = set()
        self.open_popups = set()
        self.chatter = chatter.Chatter()
        self.journal = []
        self.fight = None              # enemy name and health while fighting
        self.timers = []               # (due, seq, callable)
        self.seq = itertools.count()
        self.quitting = False

    # -- plumbing ------------------------------------------------------
    def send(self, *parts):
        self.conn.send(b"".join(p if isinstance(p, bytes) else wire.text(p) for p in parts))

    def after(self, seconds, action):
        heapq.heappush(self.timers, (time.monotonic() + seconds, next(self.seq), action))

    def run(self):
        self.send_banner()
        while not self.quitting:
            now = time.monotonic()
            while self.timers and self.timers[0][0] <= now:
                _, _, action = heapq.heappop(self.timers)
                action()
                if self.quitting:
                    return
            wait = self.timers[0][0] - now if self.timers else 1.0
            line = self.conn.read_line(min(1.0, max(0.0, wait)))
            if line is not None:
                self.handle_line(line)

    # -- the line dispatcher ------------------------------------------
    def handle_line(self, raw):
        if raw.startswith(GREETING):
            self.on_greeting(raw[len(GREETING):].decode("latin-1"))
            return
        line = raw.decode("latin-1").strip()
        if line.startswith("kxlstatus "):
            self.out("connection %d: status report %s" % (self.conn.number, line[10:]))
            return
        if line == "kxping":
            self.send(wire.tag("event", "kxpong"))
            return
        if line.startswith("kxlwindow "):
            self.on_window(line[10:])
            return
        if self.state == "name":
            self.on_name(line)
        elif self.state == "password":
            self.on_password(line)
        else:
            self.on_command(line)

    def on_greeting(self, rest):
        ident = rest.split(" ", 1)[0]
        self.out("connection %d: greeting from client %r" % (self.conn.number, rest))
        # A client still on its default identifier gets one of its own.
        if not ident or ident.startswith("DFLT"):
            self.send(wire.tag("uuid", uuid.uuid4().hex))

    def on_window(self, rest):
        word, _, name = rest.partition(" ")
        if word == "open":
            self.open_popups.add(name)
        elif word == "close":
            self.open_popups.discard(name)

    # -- login ---------------------------------------------------------
    def send_banner(self):
        self.send("\n", BOLD, ansi(33),
                  "        V O R N H O L D\n", RESET, ansi(36),
                  "   a small world on your own machine\n\n", RESET,
                  "Welcome, traveller.\n",
                  "By what name do you wish to be known? ")

    def on_name(self, line):
        if line.lower() == leaving.NEW_CHARACTER_WORD:
            leaving.start_creation(self)
            return
        if not line:
            self.send("By what name do you wish to be known? ")
            return
        if not NAME_RE.match(line):
            self.send("Names have 2 to 15 letters and nothing else.\n",
                      "By what name do you wish to be known? ")
            return
        self.name = line.capitalize()
        self.state = "password"
        self.conn.mask_next_line = True
        self.send("Password: ", wire.echo_off())

    def on_password(self, line):
        if not line:
            self.conn.mask_next_line = True
            self.send("\nPassword: ")
            return
        # Any password opens the demo world; nothing is stored.
        self.state = "playing"
        self.send(wire.echo_on(), "\n")
        self.send(BOLD, ansi(32), "Welcome to Vornhold, %s!\n" % self.name, RESET)
        # A web address in the text: clicking it opens the player's browser.
        self.send("Maps and guides: www.vornhold.test/guide\n")
        self.send(wire.tag("login", self.name))
        self.send_setup()
        sky.start(self)
        self.show_room(None)
        self.send_chat("gossip", "Mira", "Welcome to Eastmere, %s!" % self.name)
        self.send_chat("newbie", "Guide", "Type 'help' for commands or 'tutorial' for a tour.")
        self.prompt()

    def send_setup(self):
        parts = [wire.flag_tag("bclear")]
        for number, macro in enumerate(FKEYS, 1):
            parts.append(wire.tag("bf%d" % number, macro))
        for name, title, size, command, options in POPUPS:
            parts.append(wire.tag("window_create", "%s\n%s\n%s\n%s\n%s"
                                  % (name, title, size, command, options)))
        self.send(*parts)
        self.send_vitals()
        self.send_xp()
        self.send_group()
        self.send_icons()

    # -- panels --------------------------------------------------------
    def send_vitals(self):
        self.send(wire.tag("hp", "%d %d %d %d %d %d" % (
            self.hp, self.hp_max, self.mana, self.mana_max, self.moves, self.moves_max)))

    def send_xp(self):
        self.send(wire.tag("xpp", " ".join(str(v) for v in self.xp)))

    def send_group(self):
        # A minor entry ('.') and one after the separator ('-') as well.
        self.send(wire.tag("group", "%d %d %d %d %d %d %s\n95 110 40 60 80 100 Bryn\n"
                           "30 40 0 0 20 20 .wolf companion\n"
                           "50 50 0 0 60 60 -pack mule\n" % (
                               self.hp, self.hp_max, self.mana, self.mana_max,
                               self.moves, self.moves_max, self.name)))

    def send_icons(self):
        flags = ["0"] * 5
        flags[0] = "0" if self.wielding else "1"
        flags[1] = "1" if self.asleep else "0"
        for spell in self.spells:
            flags[SPELLS[spell]] = "1"
        self.send(wire.tag("icons", "".join(flags)))

    def send_sky(self):
        room = self.world.rooms[self.room]
        flags = "%d%d%d" % (room.outdoors, room.outdoors, room.overcast)
        self.send(wire.tag("skystate", "%s %d %d %s" % (
            flags, room.terrain, self.minute, clock_text(self.minute))))

    def send_hints(self):
        room = self.world.rooms[self.room]
        hints = [("Look", "look"), ("Score", "score"), ("Who", "who")] + room.hints
        parts = [wire.flag_tag("bclear")]
        for number, (label, command) in enumerate(hints, 1):
            parts.append(wire.tag("b%d" % number, "%s\n%s" % (label, command)))
        parts.append(wire.tag("b12", "Quit\nquit"))
        self.send(*parts)

    def send_chat(self, channel, who, message):
        self.send(wire.tag("chdiv", channel), BOLD, ansi(35),
                  "[%s] %s: " % (channel, who), RESET, message, "\n",
                  wire.flag_tag("chudiv"))

    def prompt(self):
        self.send(ansi(32), "\n<%dhp %dm %dmv> " % (self.hp, self.mana, self.moves), RESET)

    # -- rooms and walking --------------------------------------------
    def show_room(self, moved, effect=None):
        room = self.world.rooms[self.room]
        exits = " ".join(d for d in DIRECTIONS if d in room.exits) or "none"
        self.send(BOLD, ansi(36), room.name, RESET, "\n", room.description, "\n",
                  ansi(32), "[Exits: %s]" % exits, RESET, "\n")
        if room.monster and not self.fight:
            self.send(ansi(31), "%s is here, looking hungry.\n" % room.monster.capitalize(), RESET)
        self.send_map(moved, effect)
        self.send_sky()
        self.send_hints()
        if room.sound and moved is not None:
            self.send(wire.tag("sound", room.sound))

    def send_map(self, moved, effect=None):
        lattice = automap.build_lattice(self.world, self.room)
        exits = self.world.exits_value(self.room)
        self.send(wire.tag("map", lattice.encode(moved, effect)),
                  wire.tag("dirs", "on %s%s" % (chr(65 + exits // 32), chr(65 + exits % 32))),
                  wire.tag("areaname", self.world.rooms[self.room].area))

    def walk(self, direction):
        room = self.world.rooms[self.room]
        if self.fight:
            self.send("You are fighting for your life! Try 'flee'.\n")
            return
        if self.asleep:
            self.send("In your dreams, or what?\n")
            return
        target = room.exits.get(direction)
        if target is None:
            self.send(ansi(33), "Alas, you cannot go that way.\n", RESET)
            bump = DIRECTIONS[direction][0]
            if bump is not None:
                self.send(wire.tag("walkfail", str(bump)))
            return
        self.room = target
        self.moves = max(0, self.moves - 1)
        self.minute = (self.minute + 15) % 1440
        self.send(wire.tag("sound", "move/footstep"))
        self.show_room(direction if direction in automap.MOVE_CHAR else None,
                       automap.level_effect(direction))
        self.send_vitals()
        line = self.chatter.after_step()
        if line:
            self.send_chat(*line)

    # -- commands ------------------------------------------------------
    def on_command(self, line):
        word, _, rest = line.partition(" ")
        word = word.lower()
        rest = rest.strip()
        word = ALIASES.get(word, word)
        if not word:
            self.prompt()
            return
        if word in DIRECTIONS:
            self.walk(word)
        elif word.startswith("f0") and word[2:].isdigit() and 1 <= int(word[2:]) <= len(FKEYS):
            self.on_command(FKEYS[int(word[2:]) - 1])
            return
        else:
            handler = getattr(self, "cmd_" + word, None) if word.isalpha() else None
            if handler is None:
                self.send("Huh?!\n")
            else:
                handler(rest)
                if self.quitting:
                    return
        self.prompt()

    def cmd_look(self, _rest):
        self.show_room(None)

    cmd_l = cmd_look

    def cmd_help(self, _rest):
        self.send(BOLD, ansi(33), "Commands:\n", RESET,
                  "  north east south west ne se sw nw up down (n e s w u d)\n"
                  "  look  score  who  inventory  journal  note <text>\n"
                  "  say <text>  gossip <text>  newbie <text>\n"
                  "  kill <monster>  flee  rest  wield  remove  sleep  wake\n"
                  "  cast '<spell>'  dispel  wait  time  recall  tutorial  quit\n"
                  "  crash (drop the connection: try Ctrl+R, or Reconnect Automatically)\n"
                  "  chronicle [N] [word]  (N numbered lines to search with Ctrl+F)\n")

    def popup_text(self, popup, body):
        """Into the popup while it is open, else into the main window."""
        if popup in self.open_popups:
            self.send(wire.tag("divert", popup), body, wire.flag_tag("undivert"))
        else:
            self.send(body)

    def cmd_score(self, _rest):
        self.popup_text("score", "%s%s%s the adventurer\n"
                        "Health %d/%d  Mana %d/%d  Moves %d/%d\n"
                        "Experience %d.%d%% of this level\n" % (
                            BOLD, self.name, RESET, self.hp, self.hp_max, self.mana,
                            self.mana_max, self.moves, self.moves_max,
                            max(self.xp) // 10, max(self.xp) % 10))

    def cmd_who(self, _rest):
        self.popup_text("who", "Players in Vornhold:\n  %s\n  Bryn\n  Mira\n" % self.name)

    def cmd_inventory(self, _rest):
        self.popup_text("inventory", "You carry:\n  a short sword%s\n  a loaf of bread\n"
                        % (" (wielded)" if self.wielding else ""))

    cmd_i = cmd_inventory

    def cmd_journal(self, _rest):
        self.popup_text("journal", "Journal:\n%s" % "".join("  %s\n" % n for n in self.journal))

    def cmd_note(self, rest):
        if not rest:
            self.send("Note what?\n")
            return
        self.journal.append(rest)
        self.send("You write it down.\n")
        if "journal" in self.open_popups:
            self.send(wire.tag("append", "journal"), "  %s\n" % rest, wire.flag_tag("unappend"))

    def cmd_say(self, rest):
        self.send(ansi(33), "You say, '%s'\n" % rest, RESET)

    def cmd_gossip(self, rest):
        self.send_chat("gossip", "You", rest)

    def cmd_newbie(self, rest):
        self.send_chat("newbie", "You", rest)

    def cmd_group(self, _rest):
        self.send_group()

    def cmd_chronicle(self, rest):
        """N numbered lines of the town chronicle, the first one carrying
        WORD: something to find in a long scrollback."""
        words = rest.split()
        count = int(words[0]) if words and words[0].isdigit() else 1000
        count = max(1, min(count, CHRONICLE_MAX))
        marker = words[1] if len(words) > 1 else "amethyst"
        lines = ["Line 1 of %d: the chronicle begins where the %s was found.\n" % (count, marker)]
        lines += ["Line %d of %d: %s\n" % (n, count, CHRONICLE_TEXT[n % len(CHRONICLE_TEXT)])
                  for n in range(2, count + 1)]
        lines.append("The chronicle ends.\n")
        self.send("".join(lines))

    def cmd_time(self, _rest):
        self.send("It is %s.\n" % clock_text(self.minute))

    def cmd_wait(self, _rest):
        self.minute = (self.minute + 60) % 1440
        self.send("Time passes. It is now %s.\n" % clock_text(self.minute))
        self.send_sky()

    def cmd_rest(self, _rest):
        self.hp, self.mana, self.moves = self.hp_max, self.mana_max, self.moves_max
        self.send("You rest a while and feel refreshed.\n")
        self.send_vitals()
        self.send_group()

    def cmd_wield(self, _rest):
        self.wielding = True
        self.send("You wield a short sword.\n")
        self.send_icons()

    def cmd_remove(self, _rest):
        self.wielding = False
        self.send("You stop using a short sword.\n")
        self.send_icons()

    def cmd_sleep(self, _rest):
        self.asleep = True
        self.send("You go to sleep.\n")
        self.send_icons()

    def cmd_wake(self, _rest):
        self.asleep = False
        self.send("You awaken and stand up.\n")
        self.send_icons()

    def cmd_cast(self, rest):
        spell = rest.strip("'\" ").lower()
        if spell not in SPELLS:
            self.send("You know no spell of that name.\n")
            return
        if self.mana < 10:
            self.send("You are too exhausted.\n")
            return
        self.mana -= 10
        self.spells.add(spell)
        self.send("You utter the words, '%s'.\n" % spell, wire.tag("sound", "magic/cast"))
        self.send_vitals()
        self.send_icons()

    def cmd_dispel(self, _rest):
        self.spells.clear()
        self.send("Your spells fade away.\n")
        self.send_icons()

    def cmd_recall(self, _rest):
        if self.fight:
            self.send("Not while fighting!\n")
            return
        self.room = self.world.start
        self.send("You pray, and the world swirls around you.\n", wire.tag("sound", "magic/cast"))
        self.show_room(None, automap.EFFECT_GROW)

    def cmd_tutorial(self, _rest):
        self.send(BOLD, ansi(33), "A short tour of your screen:\n", RESET)
        for step, (words, command) in enumerate(TUTORIAL):
            self.after(TUTORIAL_SECONDS * step, self._tutorial_step(words, command))
        self.after(TUTORIAL_SECONDS * len(TUTORIAL), self._tutorial_automation)

    def _tutorial_automation(self):
        # The client's own automation: an alias and a trigger to try here.
        self.send(ansi(36),
                  "Your client can type for you. Try an alias:\n"
                  "  //alias gr north;;look   then   //separator ;;   and type   gr\n"
                  "and a trigger that answers the rat:\n"
                  "  //trigger giant rat => color line bright red\n"
                  "  //trigger ^You are (\\w+) hungry => say I am $1 hungry\n"
                  "Type //aliases and //triggers to list them.\n", RESET)

    def _tutorial_step(self, words, command):
        def step():
            if command:
                self.send(ansi(36), words, RESET, "\n", wire.tag("config", command))
            else:
                self.send(ansi(36), words, RESET, "\n")
        return step

    # -- fighting ------------------------------------------------------
    def cmd_kill(self, rest):
        room = self.world.rooms[self.room]
        if self.fight:
            self.send("You are already fighting!\n")
            return
        if not room.monster or (rest and rest.lower() not in room.monster):
            self.send("They aren't here.\n")
            return
        self.fight = {"enemy": room.monster, "health": 100, "round": 0}
        self.send(wire.flag_tag("combat"), ansi(31),
                  "You attack %s!\n" % room.monster, RESET,
                  wire.tag("enemyhp", "100 %s" % room.monster),
                  wire.tag("sound", "fight/start"))
        self.after(ROUND_SECONDS, self.fight_round)

    cmd_attack = cmd_kill

    def fight_round(self):
        if not self.fight:
            return
        fight = self.fight
        fight["round"] += 1
        fight["health"] = max(0, fight["health"] - 30)
        self.hp = max(1, self.hp - 7)
        enemy = fight["enemy"]
        self.send("You hit %s hard.\n" % enemy, wire.tag("sound", "fight/hit"),
                  ansi(31), "%s bites you!\n" % enemy.capitalize(), RESET,
                  wire.tag("enemyhp", "%d %s" % (fight["health"], enemy)))
        self.send_vitals()
        self.send_group()
        if fight["health"] > 0:
            self.after(ROUND_SECONDS, self.fight_round)
            return
        self.fight = None
        self.xp = sorted([min(1000, self.xp[0] + 120), self.xp[1]], reverse=True)
        self.send(BOLD, ansi(31), "%s is dead! R.I.P.\n" % enemy.capitalize(), RESET,
                  wire.tag("sound", "fight/death"), wire.flag_tag("ncombat"),
                  wire.tag("event", "colorflash 000000 800000 8 000000 16"),
                  "You receive some experience.\n")
        self.send_xp()
        self.send_group()
        self.send("Another rat scurries out of the long grass.\n")
        self.prompt()

    def cmd_flee(self, _rest):
        if not self.fight:
            self.send("You are not fighting anyone.\n")
            return
        self.fight = None
        self.send("You flee head over heels!\n", wire.flag_tag("ncombat"))

    # -- leaving -------------------------------------------------------
    def cmd_quit(self, rest):
        if leaving.quit_command(self, rest):
            self.quitting = True

    def cmd_crash(self, _rest):
        """The server falls over: shows what the client does when a
        connection drops unasked (Preferences > Reconnect Automatically)."""
        self.send(BOLD, ansi(31), "The world shudders and goes dark...\n", RESET)
        self.out("connection %d: dropped on request" % self.conn.number)
        self.conn.drop()
        self.quitting = True


def serve(conn, out):
    session = DemoSession(conn, out)
    try:
        session.run()
    except Closed:
        return
