"""The demo world's clock: while a player is logged in, game time runs on
by itself and each step sends a new "skystate", so the client's sky bar
turns (stars drifting, dawn and dusk glows, sun and moon) without the
player having to move or wait."""

import os

# Real seconds per step and game minutes per step; the environment can
# speed the clock up (tests) or stop it (0 seconds).
STEP_SECONDS = float(os.environ.get("VORNHOLD_DEMO_SKY_SECONDS", "5"))
STEP_MINUTES = int(os.environ.get("VORNHOLD_DEMO_SKY_MINUTES", "10"))


def start(session):
    """Starts the clock of one DemoSession (its after() queue and send_sky())."""
    if STEP_SECONDS <= 0:
        return

    def step():
        if session.quitting:
            return
        session.minute = (session.minute + STEP_MINUTES) % 1440
        session.send_sky()
        session.after(STEP_SECONDS, step)

    session.after(STEP_SECONDS, step)
