#!/usr/bin/env python3
"""Samples a soaking client once a second (see soak.sh): resident memory,
CPU share, the round trip of a _NET_WM_PING to its window and the bytes the
server has sent; types "//clear" and "//cclear" (the stream's chat fills
the channel window too) every --clear-mb megabytes; writes
soak.csv, draws soak.png with gnuplot and judges the run (summary.txt).
Exit status 0 when the run passed."""

import argparse
import os
import subprocess
import sys
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")
CLEAR_SECONDS = 3
# A window that does not answer a ping for this long hangs.
HANG_MS = 30000


def read_rss_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return None


def read_cpu_ticks(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])     # utime + stime
    except (OSError, IndexError, ValueError):
        return None


def read_progress(state):
    try:
        with open(os.path.join(state, "stream-progress.txt")) as f:
            for word in f.read().split():
                if word.startswith("bytes="):
                    return int(word[6:])
    except (OSError, ValueError):
        pass
    return 0


def ping_ms(tool, window, timeout_ms=HANG_MS):
    try:
        done = subprocess.run([tool, window, "1", "0", str(timeout_ms)], capture_output=True,
                              text=True, timeout=timeout_ms / 1000.0 + 10)
    except subprocess.TimeoutExpired:
        return None
    if done.returncode != 0:
        return None
    return float(done.stdout.strip())


def type_line(window, text):
    for args in (["mousemove", "--window", window, "300", "200"], ["windowfocus", "--sync", window],
                 ["type", "--delay", "5", text], ["key", "Return"]):
        subprocess.run(["xdotool"] + args, capture_output=True, timeout=20)


def load_average():
    try:
        with open("/proc/loadavg") as f:
            return float(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def plot(out, verdict, clears):
    csv = os.path.join(out, "soak.csv")
    # Beyond a few hundred clears their lines would only grey the panel.
    clear_lines = ('"%s" using 1:($7 > 0 ? $2 : 1/0) every ::1 with impulses lc rgb "#c0c0c0" '
                   'title "//clear", \\\n     ' % csv if clears <= 300 else "")
    script = """set terminal pngcairo size 1400,900 font ",10"
set output "{png}"
set datafile separator ","
set key outside right top vertical
set grid
set autoscale xfix
set multiplot layout 2,1 title "Soak: {verdict}"
set lmargin 10
set rmargin 30
set ylabel "resident memory (MiB)"
set y2label "sent (MB)"
set ytics nomirror
set y2tics
set yrange [0:*]
set y2range [0:*]
plot {clear_lines}"{csv}" using 1:2 every ::1 with lines lw 2 lt 1 title "RSS (MiB)", \\
     "{csv}" using 1:5 every ::1 axes x1y2 with lines lt 2 title "sent (MB, right)"
unset y2tics
unset y2label
set ytics mirror
set yrange [*:*]
set xlabel "seconds"
set ylabel "ms / %"
set logscale y
plot "{csv}" using 1:4 every ::1 with points pt 7 ps 0.5 title "window ping (ms)", \\
     "{csv}" using 1:3 every ::1 with lines lt 3 title "CPU (%)", \\
     "{csv}" using 1:($8 * 100) every ::1 with lines lt 4 title "load x100"
unset multiplot
""".format(png=os.path.join(out, "soak.png"), csv=csv, verdict=verdict, clear_lines=clear_lines)
    try:
        done = subprocess.run(["gnuplot"], input=script, text=True, capture_output=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as exc:
        return "no plot: %s" % exc
    return "plot: soak.png" if done.returncode == 0 else "no plot: " + done.stderr.strip()


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def judge_memory(rows, clears):
    """Each cycle between clears has a peak (the scrollback at its fullest)
    and a floor (just after the clear). A leak lifts both cycle after cycle,
    so the medians of the last third of the cycles must stay within 10%
    (plus 16 MiB) of those of the first third. The first cycle starts from
    an empty client and is left out. Comparing single extremes instead
    would fail a long run on one cycle whose clear came late: the later
    cycles are many, so one of them is bound to be the fullest."""
    if len(clears) < 6:
        return True, "memory: only %d clears, too few cycles to compare (inconclusive)" % len(clears)
    edges = [0.0] + [c for c in clears] + [float("inf")]
    peaks, floors = [], []
    for a, b in zip(edges, edges[1:]):
        cycle = [r[1] for r in rows if a <= r[0] < b and r[1] is not None]
        if cycle:
            peaks.append(max(cycle))
            floors.append(min(cycle))
    peaks, floors = peaks[1:], floors[1:]
    third = max(1, len(peaks) // 3)
    ok = True
    parts = []
    for name, values in (("peak", peaks), ("floor", floors)):
        early, late = median(values[:third]), median(values[-third:])
        limit = early * 1.10 + 16
        ok = ok and late <= limit
        parts.append("median %s %.0f MiB early, %.0f MiB late (limit %.0f MiB)" % (name, early, late, limit))
    return ok, ("memory: %d cycles of %d compared; %s; highest peak %.0f MiB" % (
        len(peaks) + 1, third, "; ".join(parts), max(peaks)))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--pid", type=int, required=True)
    p.add_argument("--window", required=True)
    p.add_argument("--ping-tool", required=True)
    p.add_argument("--state", required=True)
    p.add_argument("--seconds", type=float, required=True)
    p.add_argument("--clear-mb", type=float, default=100)
    p.add_argument("--max-ping-ms", type=float, default=100)
    p.add_argument("--out", required=True)
    a = p.parse_args()

    result_path = os.path.join(a.state, "stream-result.txt")
    # (seconds, rss_mb, cpu_percent, ping_ms, sent_mb, clears, cleared_now, load, after_clear)
    rows = []
    clears = []        # times of the clears
    start = time.monotonic()
    last_ticks, last_time = read_cpu_ticks(a.pid), start
    next_clear = a.clear_mb * 1e6
    died = False
    with open(os.path.join(a.out, "soak.csv"), "w") as csv:
        csv.write("seconds,rss_mb,cpu_percent,ping_ms,sent_mb,clears,cleared,load1\n")
        while True:
            tick = time.monotonic()
            if not alive(a.pid):
                died = True
                break
            if os.path.exists(result_path) or tick - start > a.seconds + 300:
                break
            rss = read_rss_mb(a.pid)
            ticks = read_cpu_ticks(a.pid)
            cpu = None
            if ticks is not None and last_ticks is not None and tick > last_time:
                cpu = (ticks - last_ticks) / CLK_TCK / (tick - last_time) * 100
            last_ticks, last_time = ticks, tick
            # A ping sent soon after a "//clear" times the clear itself.
            after_clear = bool(clears) and tick - start - clears[-1] < CLEAR_SECONDS
            ping = ping_ms(a.ping_tool, a.window)
            sent = read_progress(a.state)
            cleared = 0
            if a.clear_mb > 0 and sent >= next_clear:
                type_line(a.window, "//clear")
                type_line(a.window, "//cclear")
                clears.append(tick - start)
                next_clear = sent + a.clear_mb * 1e6
                cleared = 1
            load = load_average()
            row = (tick - start, rss, cpu, ping, sent / 1e6, len(clears), cleared, load, after_clear)
            rows.append(row)
            csv.write("%.1f,%s,%s,%s,%.1f,%d,%d,%s\n" % (
                row[0], "%.1f" % rss if rss is not None else "",
                "%.1f" % cpu if cpu is not None else "", "%.1f" % ping if ping is not None else "",
                row[4], row[5], row[6], "%.2f" % load if load is not None else ""))
            csv.flush()
            time.sleep(max(0.0, 1.0 - (time.monotonic() - tick)))

    lines = []
    passed = True
    result = open(result_path).read().strip() if os.path.exists(result_path) else "no result"
    if died:
        passed = False
        lines.append("client died after %.0f s" % (time.monotonic() - start))
    if result.startswith("FAIL") or result == "no result":
        passed = False
    lines.append("server: " + result)
    # The window must answer while the stream runs; right after a "//clear"
    # the ping times the clear of the whole scrollback, reported on its own.
    pings = [r[3] for r in rows if not r[8]]
    answered = [x for x in pings if x is not None]
    missed = len(pings) - len(answered)
    worst = max(answered) if answered else float("nan")
    if missed or not answered or worst > a.max_ping_ms:
        passed = False
    if answered:
        ordered = sorted(answered)
        over = len([x for x in answered if x > a.max_ping_ms])
        lines.append("window ping while streaming: %d samples, %d unanswered, median %.1f ms, "
                     "99th percentile %.1f ms, slowest %.1f ms, %d over the limit of %.0f ms" % (
                         len(pings), missed, ordered[len(ordered) // 2],
                         ordered[min(len(ordered) - 1, int(len(ordered) * 0.99))], worst, over,
                         a.max_ping_ms))
    after = [r[3] for r in rows if r[8]]
    if after:
        answered_after = [x for x in after if x is not None]
        if len(answered_after) < len(after):
            passed = False
        lines.append("window ping within %d s after a //clear: %d samples, %d unanswered, slowest %s ms" % (
            CLEAR_SECONDS, len(after), len(after) - len(answered_after),
            "%.1f" % max(answered_after) if answered_after else "-"))
    loads = [r[7] for r in rows if r[7] is not None]
    if loads:
        lines.append("machine load average during the run: %.1f to %.1f (%d cores)" % (
            min(loads), max(loads), os.cpu_count() or 0))
    ok, memory = judge_memory(rows, clears)
    passed = passed and ok
    lines.append(memory)
    cpus = [r[2] for r in rows if r[2] is not None]
    if cpus:
        lines.append("CPU: mean %.0f%% of one core" % (sum(cpus) / len(cpus)))
    if passed and alive(a.pid):
        # A clean exit after the soak: the shutdown saves and ends the process.
        type_line(a.window, "//quit")
        deadline = time.monotonic() + 30
        while alive(a.pid) and time.monotonic() < deadline:
            time.sleep(0.1)
        if alive(a.pid):
            passed = False
            lines.append("client did not end after //quit")
    verdict = "PASS" if passed else "FAIL"
    lines.insert(0, "soak %s: %.0f s, %d samples, %d clears" % (verdict, a.seconds, len(rows), len(clears)))
    lines.append(plot(a.out, verdict, len(clears)))
    text = "\n".join(lines) + "\n"
    with open(os.path.join(a.out, "summary.txt"), "w") as f:
        f.write(text)
    sys.stdout.write(text)
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
