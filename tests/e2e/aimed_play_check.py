#!/usr/bin/env python3
"""aimed_play_check.py GAME SCRIPT DATA_DIR: one aimed play on free stage 0 that wins the chick.

Runs the game headless from an empty data directory and checks what the player and the stored
file see: the chick counted once in settings.sqlite3, the coins 10 -> 9 for the play and then
+1, +2, +3 one at a time on the counter, the dialog closing 3 s after the third coin, and the
analytics of the get and of its coins."""
import json
import os
import shutil
import sqlite3
import subprocess
import sys


def values(trace):
    return [v for _, v in trace]


def main():
    game, script, data = sys.argv[1:4]
    shutil.rmtree(data, ignore_errors=True)
    dump = os.path.join(data, "dump.json")
    os.makedirs(data)
    run = subprocess.run([game, "--headless", "--data-dir", data, "--scene", "GameScene",
                          "--stage", "free:0", "--script", script, "--dump", dump],
                         capture_output=True, text=True, timeout=120)
    print(run.stdout + run.stderr)
    problems = []
    if run.returncode != 0:
        problems.append(f"the run exited {run.returncode}")
    out = json.load(open(dump))
    t = out["traces"]

    def expect(what, got, want):
        if got != want:
            problems.append(f"{what}: {got!r}, expected {want!r}")

    expect("chick count", values(t["prefs:Chick_COUNT"]), [None, 1])
    expect("stored coins", values(t["prefs:LIFE_COUNT"]), [None, 9, 10, 11, 12])
    expect("coin counter", values(t["text:/UI/Main/SafeArea/Top/Coins/Count"]),
           ["10", "9", "10", "11", "12"])
    counts = t["text:/UI/ReDialog/SafeArea/Panel/CoinGetInfoArea/Counter/GetCoinCounts"]
    expect("coins added", values(counts), ["", "+1", "+2", "+3", ""])
    expect("presentations", [v for v in values(t["GameManager.getViewOn"]) if v], [True])
    if len(counts) == 5:
        third, cleared = counts[3][0], counts[4][0]
        fade = [time for time, alpha in t["path:/UI/ReDialog.CanvasGroup.alpha"]
                if time > third and alpha < 1]
        closes = fade[0] if fade else None
        if closes is None or abs(closes - third - 3.0) > 0.05 or abs(cleared - third - 3.0) > 0.05:
            problems.append(f"the dialog closes at {closes} after the third coin at {third}")
    events = [(e["event"], e["params"]) for e in out["analytics"]]
    expect("analytics", events, [("unlock_achievement", {"achievement_id": "HIYOKO"}),
                                 ("level_start", {"level_name": "ITEM_GET"})])

    db = sqlite3.connect(os.path.join(data, "settings.sqlite3"))
    rows = dict(db.execute("SELECT key, value FROM settings WHERE key IN "
                           "('Chick_COUNT', 'LIFE_COUNT')"))
    expect("settings.sqlite3", rows, {"Chick_COUNT": 1, "LIFE_COUNT": 12})

    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
