"""Soft bounds on the models' cells, through the chain (needs a renderer built with cell-bound.patch).

  git apply tools/sound/experiments/cell-bound.patch   # then build vant_render; revert after
  /usr/bin/python3 tools/sound/cells.py --render <vant_render> --json cells.json
  /usr/bin/python3 tools/sound/experiments/bounds.py --render <vant_render> --cells cells.json \
      --model drive --factor 0.6 --room 0.2 [--bundle b.zbb] [--goals] [--wide]

Each unit's cells bend smoothly past factor x the largest |cell| cells.py found on ordinary playing
(slope 1 below, towards knee + room above); burst.py (and goals.py) then run with the bound.
"""
import argparse
import json
import os
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VARIABLE = {"drive": "VANT_BOUND_DRIVE", "ampL": "VANT_BOUND_AMPL", "ampR": "VANT_BOUND_AMPR"}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--render", required=True)
    ap.add_argument("--cells", required=True, help="cells.py --json output")
    ap.add_argument("--model", action="append", choices=list(VARIABLE), required=True)
    ap.add_argument("--factor", type=float, default=1.0)
    ap.add_argument("--room", type=float, default=0.2)
    ap.add_argument("--bundle", default="resources/sound/default.zbb")
    ap.add_argument("--goals", action="store_true")
    ap.add_argument("--wide", action="store_true")
    args = ap.parse_args()
    ranges = json.load(open(args.cells))
    env = dict(os.environ)
    for m in args.model:
        knee = args.factor * np.asarray(ranges[m]["ordinary"])
        env[VARIABLE[m]] = (",".join(f"{v:.4f}" for v in knee) + ";" + ",".join(f"{args.room:.4f}" for _ in knee))
    common = ["--render", args.render, "--bundle", args.bundle]
    subprocess.run([sys.executable, os.path.join(HERE, "burst.py")] + common + (["--wide"] if args.wide else []),
                   env=env, check=True)
    if args.goals:
        subprocess.run([sys.executable, os.path.join(HERE, "goals.py")] + common, env=env, check=True)


if __name__ == "__main__":
    main()
