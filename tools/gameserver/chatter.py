"""Other players talking on the chat channels while the player walks, so
the channel window has traffic on several tabs: a line every second step,
taking turns over the channels."""

import itertools

LINES = [  # channel, speaker, message
    ("gossip", "Bryn", "Anyone seen the rat in the Greenwood clearing? Nasty bite."),
    ("auction", "Tobin", "Selling a slightly used lantern, 12 coins, ask at the market."),
    ("newbie", "Guide", "Tip: the direction pad lights up the exits of your room."),
    ("gossip", "Mira", "The Rusty Lantern has fresh bread today!"),
    ("auction", "Tobin", "Lantern still for sale. 10 coins. Final offer."),
    ("newbie", "Guide", "Tip: F1 to F8 run the macros shown on the function keys."),
    ("gossip", "Bryn", "Watchtower top has the best view in town."),
]
CHANNELS = sorted({line[0] for line in LINES})


class Chatter:
    def __init__(self, every=2):
        self.every = every
        self.steps = 0
        self.lines = itertools.cycle(LINES)

    def after_step(self):
        """The (channel, speaker, message) to send after a step, or None."""
        self.steps += 1
        if self.steps % self.every:
            return None
        return next(self.lines)
