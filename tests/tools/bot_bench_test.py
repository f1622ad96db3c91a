#!/usr/bin/env python3
"""The bot's figure writer (tools/bot_bench.py) on a stand-in bot with known runs: the figures
and the stage table it writes, a mode without stages, a failing run and an unwritable table."""
import json
import os
import subprocess
import sys
import tempfile
import textwrap

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BENCH = os.path.join(ROOT, "tools", "bot_bench.py")

# Stage -> seed -> plays when cleared, or None; a missing seed makes the run fail.
FAKE = textwrap.dedent("""\
    #!/usr/bin/env python3
    import json, os, sys
    runs = json.loads(os.environ["FAKE_RUNS"])
    a = sys.argv[1:]
    if a == ["--list"]:
        print("\\n".join(runs)); sys.exit(0)
    stage, seed = a[a.index("--stage") + 1], a[a.index("--seed") + 1]
    budget, out = int(a[a.index("--plays") + 1]), a[a.index("--out") + 1]
    if seed not in runs[stage]:
        print("bot: " + stage + ": the claw was not ready", file=sys.stderr); sys.exit(1)
    plays = runs[stage][seed]
    cleared = plays is not None
    plays = plays if cleared else budget
    got = 2 if cleared else 1
    json.dump({"stage": stage, "name": "n_" + stage.replace(":", "_"), "claw": "NORMAL",
               "floor": "normal", "depth": "default", "devices": ["poles"] if "1" in stage else [],
               "prizes": 2, "cleared": cleared, "stop": "cleared" if cleared else "play budget",
               "plays": plays, "prizes_got": got, "capture_rate": got / plays,
               "coins_spent": plays, "coins_won": 8 if cleared else 3, "coins_refilled": 0,
               "wait_refills": 0, "video_refills": 0, "resets": 0, "seed": int(seed),
               "play_budget": budget}, open(out, "w"))
    """)


def bench(folder, runs, *extra):
    bot = os.path.join(folder, "bot")
    with open(bot, "w") as f:
        f.write(FAKE)
    os.chmod(bot, 0o755)
    figures, table = os.path.join(folder, "figures.json"), os.path.join(folder, "stages.md")
    for p in (figures, table):
        if os.path.exists(p):
            os.remove(p)
    args = [sys.executable, BENCH, "--bot", bot, "--figures", figures, "--table", table,
            "--plays", "20", *extra]
    r = subprocess.run(args, capture_output=True, text=True, timeout=120,
                       env=dict(os.environ, FAKE_RUNS=json.dumps(runs)))
    fig = json.load(open(figures)) if os.path.exists(figures) else None
    md = open(table).read() if os.path.exists(table) else ""
    return r, fig, md


def main():
    problems = []

    def expect(what, ok):
        if not ok:
            problems.append(what)

    with tempfile.TemporaryDirectory() as d:
        runs = {"free:0": {"1": 4, "2": 8, "3": None}, "free:1": {"1": None, "2": None, "3": 10},
                "challenge:0": {"1": None, "2": None, "3": None}}
        r, fig, md = bench(d, runs)
        expect(f"exit {r.returncode}: {r.stderr}", r.returncode == 0)
        expect(f"figures {fig}", fig == {
            "stages_cleared": {"value": 2, "unit": "stages", "of": 3},
            "bot_plays_to_clear_median_free": {"value": 8, "unit": "plays", "runs": 2, "min": 6,
                                               "max": 10}})
        rows = [l for l in md.splitlines() if l.startswith("| free:") or l.startswith("| challenge:")]
        expect(f"one row a stage, in list order: {rows}", [l.split(" | ")[0] for l in rows] ==
               ["| free:0", "| free:1", "| challenge:0"])
        expect(f"free:0 row {rows[:1]}", rows[:1] == [
            "| free:0 | n_free_0 | NORMAL | normal | default | — | 2 | 2/3 | 6 | 8 | 8 | 0.16 |"])
        expect(f"challenge:0 row {rows[2:]}",
               rows[2:] == ["| challenge:0 | n_challenge_0 | NORMAL | normal | default | — | 2 | "
                            "0/3 (best 1 of 2) | — | 20 | 3 | 0.05 |"])
        expect("no challenge figure said", "No challenge stage cleared: no challenge figure." in md)

        r, fig, md = bench(d, {"free:0": {"5": 3}}, "--seeds", "5")
        expect(f"no challenge stages: {r.returncode} {fig}", r.returncode == 0 and fig == {
            "stages_cleared": {"value": 1, "unit": "stages", "of": 1},
            "bot_plays_to_clear_median_free": {"value": 3, "unit": "plays", "runs": 1, "min": 3,
                                               "max": 3}})
        expect("an empty list said",
               "No challenge stage in the game's lists yet: no challenge figure." in md)

        r, fig, md = bench(d, {"free:0": {"1": 3}, "free:1": {"2": 4}}, "--seeds", "1,2")
        expect(f"failing runs exit 1: {r.returncode} {r.stderr!r}", r.returncode == 1 and
               "free:0 seed 2: bot: free:0: the claw was not ready" in r.stderr and
               "free:1 seed 1:" in r.stderr)

        for args in (["--seeds", "1,x"], ["--seeds", ""], ["--plays", "0"], ["--jobs", "2.5"]):
            r, _, _ = bench(d, runs, *args)
            expect(f"{args}: exit {r.returncode}", r.returncode == 2 and args[0] in r.stderr)

        bot = os.path.join(d, "bot")
        r = subprocess.run([sys.executable, BENCH, "--bot", bot, "--figures",
                            os.path.join(d, "f.json"), "--table", os.path.join(d, "no", "t.md"),
                            "--seeds", "1"], capture_output=True, text=True, timeout=120,
                           env=dict(os.environ, FAKE_RUNS=json.dumps({"free:0": {"1": 3}})))
        expect(f"unwritable table: {r.returncode} {r.stderr!r}",
               r.returncode == 1 and r.stderr.count("\n") == 1 and "cannot write" in r.stderr)

    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
