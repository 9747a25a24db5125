"""The sub-bass burst: what a 25 Hz tone leaves above 2 kHz through the whole chain.

  /usr/bin/python3 tools/sound/burst.py --render <build>/tools/render/vant_render \
      [--bundle resources/sound/default.zbb] [--json out.json] [--wide]

A 25 Hz sine at -20 dBFS for 1.5 s through the renderer with the reverb off (output limiter off), for
the default and the pushed tone (rest.TONES). From 0.5 s on, the output through an 8th-order
Butterworth high-pass at 2 kHz in 5 ms frames, each frame's power over the mean power of the whole
output: the mean of the frames and the loudest one, in dB, and the number of bursts (frames rising
past -90 dB). tests/core/DefaultSoundTest.cpp measures the same inside the engine (limits: mean under
-90 dB, loudest frame under -80 dB).

--wide measures the same at 20, 25 and 30 Hz and at -26, -20 and -14 dBFS for each tone. The burst is
units switching together, a threshold: a model chosen for being clean at 25 Hz and -20 dBFS alone can
burst 6 dB louder or 5 Hz away, so a candidate is judged on the whole grid (its worst case).
"""
import argparse
import json
import os
import sys
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from scipy import signal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rest  # noqa: E402

RATE = rest.RATE
FREQ_HZ, LEVEL_DB, SECONDS, FROM_SECONDS = 25.0, -20.0, 1.5, 0.5
FRAME = 240  # 5 ms
EVENT_DB = -90.0


def burst(y):
    """{mean_db, loudest_db, events} for the output y of the 25 Hz tone."""
    sos = signal.butter(8, 2000.0, "highpass", fs=RATE, output="sos")
    a = int(FROM_SECONDS * RATE)
    h, tail = signal.sosfilt(sos, y)[a:], y[a:]
    frames = (h[:len(h) // FRAME * FRAME].reshape(-1, FRAME) ** 2).mean(1)
    p = max(float(np.mean(tail ** 2)), 1e-300)
    db = 10 * np.log10(np.maximum(frames, 1e-300) / p)
    return {"mean_db": round(float(10 * np.log10(max(frames.mean(), 1e-300) / p)), 1),
            "loudest_db": round(float(db.max()), 1),
            "events": int(np.sum(np.diff((db > EVENT_DB).astype(int)) == 1))}


WIDE_HZ, WIDE_DB = (20.0, 25.0, 30.0), (-26.0, -20.0, -14.0)


def tone(freq=FREQ_HZ, level_db=LEVEL_DB):
    t = np.arange(int(SECONDS * RATE)) / RATE
    return (10.0 ** (level_db / 20.0) * np.sin(2 * np.pi * freq * t)).astype(np.float32)


def measure(exe, bundle):
    return {name: burst(rest.render(exe, bundle, tone(), t)) for name, t in rest.TONES.items()}


def measure_wide(exe, bundle, jobs=4):
    """{tone: {"<Hz> Hz <dB> dBFS": burst}} over WIDE_HZ x WIDE_DB."""
    cases = [(name, f, db) for name in rest.TONES for f in WIDE_HZ for db in WIDE_DB]
    with ThreadPoolExecutor(jobs) as pool:
        found = list(pool.map(lambda c: burst(rest.render(exe, bundle, tone(c[1], c[2]), rest.TONES[c[0]])), cases))
    out = {name: {} for name in rest.TONES}
    for (name, f, db), r in zip(cases, found):
        out[name][f"{f:g} Hz {db:g} dBFS"] = r
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--render", required=True)
    ap.add_argument("--bundle", default="resources/sound/default.zbb")
    ap.add_argument("--json", default=None)
    ap.add_argument("--wide", action="store_true", help="also 20-30 Hz at -26..-14 dBFS")
    args = ap.parse_args()
    m = measure(args.render, args.bundle)
    for name, r in m.items():
        print(f"{name:8s} 25 Hz at -20 dBFS, above 2 kHz: mean {r['mean_db']:.1f} dB, "
              f"loudest 5 ms {r['loudest_db']:.1f} dB, bursts {r['events']}")
    if args.wide:
        wide = measure_wide(args.render, args.bundle)
        for name, cases in wide.items():
            print(f"{name:8s} mean / loudest, dB: " + "  ".join(
                f"{k.replace(' dBFS', '')}: {r['mean_db']:.0f}/{r['loudest_db']:.0f}" for k, r in cases.items()))
            worst = max(cases.items(), key=lambda kv: kv[1]["mean_db"])
            print(f"{'':8s} worst {worst[0]}: mean {worst[1]['mean_db']:.1f}, loudest {worst[1]['loudest_db']:.1f} dB")
        m = {"at_25_hz": m, "wide": wide}
    if args.json:
        with open(args.json, "w") as f:
            json.dump(m, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
