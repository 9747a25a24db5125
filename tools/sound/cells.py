"""How far the component models' cells swing: ordinary playing against sub-bass tones, through the chain.

  /usr/bin/python3 tools/sound/cells.py --render <build>/tools/render/vant_render \
      [--bundle resources/sound/default.zbb] [--json out.json]

Renders guitar material (chords and single-note lines at -30..0 dBFS peak, the fixed strummed chord, the
goals' phrase) at the default and the pushed tone and at drive 1.0, trim +12 dB and drive off; sines
from 80 Hz to 12 kHz at -20 dBFS and 1 kHz from -40 to 0 dBFS at every drive and trim; then 40-63 Hz and
20/25/30 Hz sines at -30/-20/-12 dBFS (the sub-bass tones of burst.py), each with `--cells`, which records
every model's cell values after each sample (tools/render/CellProbe.h). Prints, per model and unit, the
largest |cell| on the ordinary material (music and sines from 80 Hz) and on each sub-bass tone, and how
far the sub-bass tones go past the ordinary range: a bound on the cells applied only beyond that range
can change a tone only where that excess is positive.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from scipy.io import wavfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import goals  # noqa: E402
import guitar  # noqa: E402

RATE = 48000
NAMES = ["drive", "ampL", "ampR"]
BINS, WIDTH = 1600, 0.01  # CellProbe: -8..8 in steps of 0.01
TONES = {"default": (1, 0.8, 0.0), "pushed": (1, 1.0, 12.0), "d1": (1, 1.0, 0.0), "t12": (1, 0.8, 12.0),
         "off": (0, 0.8, 0.0), "d0": (1, 0.0, 0.0), "d05": (1, 0.5, 0.0), "tm12": (1, 0.8, -12.0)}


def read_probe(path):
    """[(counts [H, BINS], gate_min [4, H], gate_max [4, H])] per model (None for an empty one)."""
    raw, off, out = open(path, "rb").read(), 0, []
    for _ in NAMES:
        h = int(np.frombuffer(raw, "<i4", 1, off)[0])
        off += 4
        counts = np.frombuffer(raw, "<f8", h * BINS, off).reshape(h, BINS)
        off += 8 * h * BINS
        gmin = np.frombuffer(raw, "<f4", 4 * h, off).reshape(4, h)
        off += 16 * h
        gmax = np.frombuffer(raw, "<f4", 4 * h, off).reshape(4, h)
        off += 16 * h
        out.append((counts.copy(), gmin.copy(), gmax.copy()) if h else None)
    return out


def run(exe, bundle, x, tone):
    on, dist, trim = TONES[tone]
    with tempfile.TemporaryDirectory() as d:
        src, dst, xml, cells = (os.path.join(d, n) for n in ("in.wav", "out.wav", "t.xml", "cells.bin"))
        wavfile.write(src, RATE, np.asarray(x, np.float32))
        with open(xml, "w") as f:
            f.write(f'<Vantoro driveOn="{on}" dist="{dist}" inputTrimDb="{trim}" reverbOn="0"/>\n')
        subprocess.run([exe, src, dst, "--no-limiter", "--bundle", bundle, "--tone", xml, "--cells", cells],
                       check=True, capture_output=True)
        return read_probe(cells)


def largest(counts):
    """Per unit, the largest |cell| with any count."""
    centre = np.abs((np.arange(BINS) + 0.5) * WIDTH - 8.0)
    return np.array([centre[c > 0].max() if np.any(c > 0) else 0.0 for c in counts])


def total(results, k):
    return sum(r[k][0] for r in results)


def material():
    rng = np.random.default_rng(99)
    music = []
    for k in range(30):
        x = guitar.pickup(guitar.chord(rng, 2.0) if k % 2 else guitar.single_notes(rng, 2.0))
        x = x / np.max(np.abs(x))
        music += [x * 10 ** (pk / 20) for pk in (-30, -18, -6, 0)]
    music += [guitar.strummed_chord() * 10 ** (pk / 20) for pk in (-24, -12, -6, 0)] + [goals.phrase()]
    ordinary = [(x, t) for x in music for t in ("default", "pushed", "off", "d1", "t12")]
    ordinary += [(goals.sine(-20.0, f, 0.5), t) for f in goals.RESPONSE_HZ if f >= 80
                 for t in ("default", "pushed", "off")]
    ordinary += [(goals.sine(db, 1000.0, 0.5), t) for db in (-40, -20, -12, -6, 0) for t in TONES]
    lows = [((f, db, t), goals.sine(db, f, 1.5)) for f in (20.0, 25.0, 30.0, 40.0, 50.0, 63.0)
            for db in (-30.0, -20.0, -12.0) for t in ("default", "pushed")]
    return ordinary, lows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--render", required=True)
    ap.add_argument("--bundle", default="resources/sound/default.zbb")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--json", default=None)
    args = ap.parse_args()
    ordinary, lows = material()
    with ThreadPoolExecutor(args.jobs) as pool:
        ro = list(pool.map(lambda it: run(args.render, args.bundle, it[0], it[1]), ordinary))
        rl = list(pool.map(lambda it: run(args.render, args.bundle, it[1], it[0][2]), lows))
    report = {}
    for k, name in enumerate(NAMES):
        if ro[0][k] is None:
            continue
        ordmax = largest(total(ro, k))
        print(f"== {name}: largest |cell| per unit")
        print(f"  {'ordinary':24s} " + " ".join(f"{v:4.2f}" for v in ordmax))
        report[name] = {"ordinary": ordmax.tolist(), "low": {}}
        for (f, db, tone), r in zip([it[0] for it in lows], rl):
            m = largest(r[k][0])
            over = m - ordmax
            print(f"  {tone:7s} {f:4g} Hz {db:+4.0f} dBFS  " + " ".join(f"{v:4.2f}" for v in m)
                  + f"  past ordinary: {over.max():+.2f} (unit {over.argmax()})")
            report[name]["low"][f"{tone} {f:g} Hz {db:g} dBFS"] = m.tolist()
    if args.json:
        with open(args.json, "w") as f:
            json.dump(report, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
