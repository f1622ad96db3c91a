#!/usr/bin/env python3
"""bot_check.py BOT WORK_DIR: the bot player on free stage 0 and its command line.

The bot clears free stage 0 within a budget of 30 plays; its report is well formed (every
figure there with its type, the counts adding up) and the same seed gives the same report.
Bad command-line values exit 2 naming the value; a report that cannot be written, or a stage
that is not in the game's lists, exits 1 with one line."""
import json
import os
import shutil
import subprocess
import sys

FIELDS = {"stage": str, "name": str, "claw": str, "floor": str, "depth": str, "devices": list,
          "prizes": int, "cleared": bool, "stop": str, "plays": int, "prizes_got": int,
          "capture_rate": (int, float), "coins_spent": int, "coins_won": int,
          "coins_refilled": int, "wait_refills": int, "video_refills": int, "resets": int,
          "seed": int, "play_budget": int}


def run(bot, *args):
    return subprocess.run([bot, *args], capture_output=True, text=True, timeout=300)


def main():
    bot, work = sys.argv[1:3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    problems = []

    def expect(what, ok):
        if not ok:
            problems.append(what)

    reports = []
    for n in (1, 2):
        out = os.path.join(work, f"free0_{n}.json")
        r = run(bot, "--stage", "free:0", "--seed", "7", "--plays", "30", "--out", out)
        expect(f"run {n} exits 0, not {r.returncode}: {r.stderr}", r.returncode == 0)
        expect(f"run {n} prints one summary line: {r.stdout!r}",
               r.stdout.count("\n") == 1 and r.stdout.startswith("free:0 toy_box: cleared"))
        if r.returncode == 0:
            with open(out) as f:
                reports.append(json.load(f))
    if len(reports) == 2:
        rep = reports[0]
        expect(f"report fields {sorted(rep)}", sorted(rep) == sorted(FIELDS))
        for k, t in FIELDS.items():
            expect(f"{k} is {t}: {rep.get(k)!r}",
                   k in rep and isinstance(rep[k], t) and not (t is int and isinstance(rep[k], bool)))
        expect(f"cleared: {rep}", rep.get("cleared") is True and rep.get("stop") == "cleared")
        expect(f"within the budget: {rep.get('plays')}", 1 <= rep.get("plays", 0) <= 30)
        expect(f"every prize got: {rep.get('prizes_got')} of {rep.get('prizes')}",
               rep.get("prizes", 0) > 0 and rep.get("prizes_got") == rep.get("prizes"))
        expect("stage facts", rep.get("name") == "toy_box" and rep.get("claw") == "NORMAL" and
               rep.get("floor") == "normal" and rep.get("seed") == 7 and
               rep.get("play_budget") == 30)
        expect("a coin a play", rep.get("coins_spent") == rep.get("plays"))
        # A last prize brings the clear's coins instead of its own.
        expect(f"coins won {rep.get('coins_won')}",
               rep.get("coins_won") == 3 * (rep.get("prizes_got", 0) - 1) + 5)
        expect("capture rate", abs(rep.get("capture_rate", 0) -
                                   rep.get("prizes_got", 0) / max(rep.get("plays", 1), 1)) < 1e-9)
        expect(f"the same seed, the same run:\n{reports[0]}\n{reports[1]}", reports[0] == reports[1])

    r = run(bot, "--list")
    listed = r.stdout.split()
    expect(f"--list: {r.returncode} {listed}",
           r.returncode == 0 and listed[:1] == ["free:0"] and
           all(s.split(":")[0] in ("free", "challenge") for s in listed))

    r = run(bot, "--help")
    expect(f"--help: {r.returncode} {r.stdout[:40]!r}",
           r.returncode == 0 and r.stdout.startswith("usage: bot") and not r.stderr)

    bad = [(["--stage", "free:0", "--seed", "12abc"], "--seed"),
           (["--stage", "free:0", "--seed", "-1"], "--seed"),
           (["--stage", "free:0", "--plays", "0"], "--plays"),
           (["--stage", "free:0", "--plays", "5x"], "--plays"),
           (["--stage", "free:0", "--plays"], "--plays"),
           (["--stage", "free:0", "--give-up", "1.5"], "--give-up"),
           (["--stage", "free:0", "--coins", "steal"], "--coins"),
           (["--stage", "free:0", "--out", ""], "--out"),
           (["--stage", ""], "--stage"),
           (["--stage", "free:0", "--bogus"], "--bogus"),
           ([], "--stage or --list"),
           (["--list", "--stage", "free:0"], "--stage or --list")]
    for args, names in bad:
        r = run(bot, *args)
        first = r.stderr.splitlines()[0] if r.stderr else ""
        expect(f"{args}: exit {r.returncode}, first line {first!r}",
               r.returncode == 2 and first.startswith("bot: ") and names in first)

    failing = [(["--stage", "free:0", "--out", os.path.join(work, "no", "such", "dir.json")],
                "cannot write"),
               (["--stage", "free:99"], "no stage"),
               (["--stage", "hard:1"], "no stage")]
    for args, words in failing:
        r = run(bot, *args)
        expect(f"{args}: exit {r.returncode}, stderr {r.stderr!r}",
               r.returncode == 1 and r.stderr.count("\n") == 1 and words in r.stderr)

    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
