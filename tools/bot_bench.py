#!/usr/bin/env python3
"""Runs the bot player on every stage in the game's lists and writes its figures.

    bot_bench.py --bot BUILD/tools/bot --figures OUT.json --table docs/stages.md
                 [--seeds 1,2,3] [--plays 60] [--jobs N]

Each stage is played once per seed, the runs in parallel processes. A stage counts as cleared
when one of its runs cleared it; its plays to clear are the median over the runs that did.
Figures (the format of bench/figures.h):
  stages_cleared                       stages cleared, with "of": the stages played
  bot_plays_to_clear_median_free       median over the cleared free stages of their plays
  bot_plays_to_clear_median_challenge  the same for the challenge stages
A mode with no cleared stage (or no stage at all) has no plays figure: it is left out of the
file, and the table says so. A bot run that fails is reported and the script exits 1."""
import argparse
import concurrent.futures
import json
import os
import statistics
import subprocess
import sys
import tempfile


def whole(lo, hi):
    def parse(text):
        if not (text.isascii() and text.isdigit()) or not lo <= int(text) <= hi:
            raise argparse.ArgumentTypeError(f"expected a whole number from {lo} to {hi}, got {text!r}")
        return int(text)
    return parse


def seed_list(text):
    parts = text.split(",")
    if not all(p.isascii() and p.isdigit() for p in parts):
        raise argparse.ArgumentTypeError(f"expected seeds like 1,2,3, got {text!r}")
    return [int(p) for p in parts]


def run_bot(bot, stage, seed, plays, folder):
    out = os.path.join(folder, f"{stage.replace(':', '_')}_{seed}.json")
    run = subprocess.run([bot, "--stage", stage, "--seed", str(seed), "--plays", str(plays),
                          "--out", out], capture_output=True, text=True, timeout=1800)
    if run.returncode != 0:
        line = (run.stderr.strip().splitlines() or [f"exit {run.returncode}"])[-1]
        return stage, seed, None, line
    with open(out) as f:
        return stage, seed, json.load(f), None


def median(values):
    return statistics.median(values) if values else None


def summarise(stage, runs):
    first = runs[0]
    cleared = [r for r in runs if r["cleared"]]
    plays = sum(r["plays"] for r in runs)
    return {
        "stage": stage, "name": first["name"], "claw": first["claw"], "floor": first["floor"],
        "depth": first["depth"], "devices": first["devices"], "prizes": first["prizes"],
        "runs": len(runs), "cleared_runs": len(cleared),
        "plays_to_clear": median([r["plays"] for r in cleared]),
        "best_got": max(r["prizes_got"] for r in runs),
        "coins_spent": median([r["coins_spent"] for r in runs]),
        "coins_won": median([r["coins_won"] for r in runs]),
        "capture_rate": sum(r["prizes_got"] for r in runs) / plays if plays else 0.0,
    }


def number(v):
    return "—" if v is None else (f"{v:g}")


def table(rows, seeds, plays, modes):
    lines = [
        "# Stages and the bot's figures",
        "",
        "Written by `scripts/bench` (`tools/bot_bench.py`). The bot player (`build/tools/bot`)",
        "plays every stage in the game's lists once for each seed "
        f"({', '.join(map(str, seeds))}), with a budget",
        f"of {plays} plays a run, seeing only what a player sees and playing with the buttons.",
        "*Cleared* counts the runs that cleared the stage (with the most prizes one run got when",
        "none did); *Plays* is the median number of plays of the runs that cleared it; coins",
        "spent and won are medians over all runs (won: from prizes and the clear, not refills);",
        "the capture rate is prizes got per play over all runs.",
        "",
        "| Stage | Name | Claw | Floor | Depth | Devices | Prizes | Cleared | Plays | Coins spent | Coins won | Capture rate |",
        "|---|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    for r in rows:
        cleared = f"{r['cleared_runs']}/{r['runs']}"
        if r["cleared_runs"] == 0:
            cleared += f" (best {r['best_got']} of {r['prizes']})"
        lines.append(
            f"| {r['stage']} | {r['name']} | {r['claw']} | {r['floor']} | {r['depth']} | "
            f"{', '.join(r['devices']) or '—'} | {r['prizes']} | {cleared} | "
            f"{number(r['plays_to_clear'])} | {number(r['coins_spent'])} | "
            f"{number(r['coins_won'])} | {r['capture_rate']:.2f} |")
    lines.append("")
    for mode, stages in modes.items():
        if not stages:
            lines.append(f"No {mode} stage in the game's lists yet: no {mode} figure.")
        elif not any(r["cleared_runs"] for r in rows if r["stage"].startswith(mode + ":")):
            lines.append(f"No {mode} stage cleared: no {mode} figure.")
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bot", required=True)
    ap.add_argument("--figures", required=True)
    ap.add_argument("--table", required=True)
    ap.add_argument("--seeds", type=seed_list, default=[1, 2, 3])
    ap.add_argument("--plays", type=whole(1, 100000), default=60)
    ap.add_argument("--jobs", type=whole(1, 256), default=min(8, os.cpu_count() or 1))
    args = ap.parse_args()

    listed = subprocess.run([args.bot, "--list"], capture_output=True, text=True)
    if listed.returncode != 0:
        print(f"bot_bench: {args.bot} --list: {listed.stderr.strip()}", file=sys.stderr)
        return 1
    stages = listed.stdout.split()
    modes = {m: [s for s in stages if s.startswith(m + ":")] for m in ("free", "challenge")}

    results, failures = {}, []
    with tempfile.TemporaryDirectory() as folder, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        jobs = [pool.submit(run_bot, args.bot, s, seed, args.plays, folder)
                for s in stages for seed in args.seeds]
        for job in concurrent.futures.as_completed(jobs):
            stage, seed, report, problem = job.result()
            if problem:
                failures.append(f"{stage} seed {seed}: {problem}")
            else:
                results.setdefault(stage, []).append(report)

    rows = [summarise(s, sorted(results[s], key=lambda r: r["seed"])) for s in stages if s in results]
    for r in rows:
        print(f"{r['stage']:>12} {r['name']:<16} cleared {r['cleared_runs']}/{r['runs']}"
              f"  plays {number(r['plays_to_clear'])}  capture {r['capture_rate']:.2f}")

    figures = {"stages_cleared": {"value": sum(1 for r in rows if r["cleared_runs"]),
                                  "unit": "stages", "of": len(stages)}}
    for mode in modes:
        per_stage = sorted(r["plays_to_clear"] for r in rows
                           if r["stage"].startswith(mode + ":") and r["cleared_runs"])
        if per_stage:
            figures[f"bot_plays_to_clear_median_{mode}"] = {
                "value": statistics.median(per_stage), "unit": "plays", "runs": len(per_stage),
                "min": per_stage[0], "max": per_stage[-1]}
    try:
        with open(args.figures, "w") as f:
            json.dump(figures, f, indent=2)
            f.write("\n")
        with open(args.table, "w") as f:
            f.write(table(rows, args.seeds, args.plays, modes))
    except OSError as e:
        print(f"bot_bench: cannot write {e.filename}: {e.strerror}", file=sys.stderr)
        return 1
    for line in failures:
        print(f"bot_bench: {line}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
