"""The soak run's memory verdict: a flat sawtooth with one late, unusually
full cycle passes; memory that climbs a MiB every cycle fails."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.environ.get("VH_SOURCE_DIR", os.path.join(
    os.path.dirname(__file__), "..", "..")), "scripts"))
import soak_monitor  # noqa: E402


def sawtooth(cycles, leak_per_cycle=0.0, outlier=None):
    """Samples once a second of cycles of four seconds: memory climbs from
    160 to 300 MiB, a clear brings it back down."""
    rows, clears = [], []
    t = 0.0
    for c in range(cycles):
        base = 160 + leak_per_cycle * c
        for step in range(4):
            top = 300 * 1.3 if outlier == c else 300
            rows.append((t, base + (top - 160) * step / 3))
            t += 1
        clears.append(t - 0.5)
    return rows, clears


class MemoryVerdict(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("flat", sawtooth(60), True),
            ("one late cycle fuller than the rest", sawtooth(60, outlier=50), True),
            ("a MiB more every cycle", sawtooth(60, leak_per_cycle=1.0), False),
        ]
        for name, (rows, clears), passes in cases:
            with self.subTest(name):
                ok, line = soak_monitor.judge_memory(rows, clears)
                self.assertEqual(ok, passes, line)
                self.assertTrue(line.startswith("memory: 60 cycles"), line)

    def test_too_few_clears_is_inconclusive(self):
        rows, clears = sawtooth(4, leak_per_cycle=50)
        ok, line = soak_monitor.judge_memory(rows, clears)
        self.assertTrue(ok)
        self.assertIn("inconclusive", line)


if __name__ == "__main__":
    unittest.main()
