"""Sub-bass measurements behind the burst and its mend (README.md, "Sub-bass bursts").

  # A filter setting of sub-bass-shelf.patch through the renderer (baseline: run once with no setting):
  /usr/bin/python3 tools/sound/experiments/lows.py grid --render <vant_render> --base base.json \
      [--amps 2,45,0,0.707,an] [--drive 1,25,12,0.5,db] [--hp 15] [--write-base]
  # One model's small-signal system at rest, its reduced order, and a complementary split of it:
  /usr/bin/python3 tools/sound/experiments/lows.py linear --model ampL [--knob 0.8] [--split 45]
  # The circuits' own chain (drive, both amplifiers, cabinets), the figures a model chain aims at:
  /usr/bin/python3 tools/sound/experiments/lows.py circuits
  # Each model alone against its circuit, above 2 kHz on low sines:
  /usr/bin/python3 tools/sound/experiments/lows.py models [--hz 25,41,82,110] [--amp 0.1,0.4] \
      [--models drive,ampL,ampR] [--knob 0.8]
  # The models' systems at rest for sub-bass-split.patch (VANT_SPLIT_DIR):
  /usr/bin/python3 tools/sound/experiments/lows.py systems --out DIR

grid: burst.py's measure at 20 / 25 / 30 Hz and -26 / -20 / -14 dBFS for both tones (the test's point
is 25 Hz at -20 dBFS), goals.py's figures against a baseline run (dB within 1, THD and corners within
10 %, rests not more than 1 dB worse), and the share of the output below 40 Hz for a picked phrase and
strummed chords at -6 dBFS peak (what a restore after a model adds of the model's own sub-bass), and
how far the response at -20 dBFS moves from 40 to 130 Hz at each drive. --hz / --db widen the grid,
--table prints every case.

linear: the model linearised at its rest state (zero input, the knob held), its response against the
model's own at 1e-3 of full scale, the Hankel singular values, and the split y = M(Hx) + Mlin(x - Hx)
(H a 4th-order Butterworth high-pass) against the model alone: above 2 kHz on the sub-bass grid and
on a phrase at -20 and -6 dBFS peak.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from scipy import linalg, signal
from scipy.io import wavfile

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, HERE)
import burst  # noqa: E402
import guitar  # noqa: E402
import rest  # noqa: E402

RATE = 48000
GRID_HZ, GRID_DB = (20.0, 25.0, 30.0), (-26.0, -20.0, -14.0)
SOUND = os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources", "sound")


def playing():
    """A picked phrase and strummed chords at -6 dBFS peak (the same seed every run)."""
    rng = np.random.default_rng(3)
    out = []
    for x in (guitar.pickup(guitar.single_notes(rng, 8.0)),
              guitar.pickup(np.concatenate([guitar.chord(rng, 2.0) for _ in range(3)]))):
        out.append((x * 10 ** (-6 / 20) / np.max(np.abs(x))).astype(np.float32))
    return out


def floats(text, default):
    """A comma-separated list of numbers, or default when it is empty."""
    return tuple(map(float, text.split(","))) if text else default


def above_2k(y, cut_end=0):
    """Above 2 kHz against the whole signal, in dB: y from 0.5 s to cut_end samples before its end,
    through an 8th-order Butterworth high-pass whose first 2000 samples are left out."""
    y = np.asarray(y, np.float64)[RATE // 2:len(y) - cut_end]
    high = signal.sosfilt(signal.butter(8, 2000.0, "highpass", fs=RATE, output="sos"), y)[2000:]
    return float(10 * np.log10(np.mean(high ** 2) / np.mean(y ** 2)))


def low_share_db(y, hz=40.0):
    low = signal.sosfilt(signal.butter(4, hz, "lowpass", fs=RATE, output="sos"), y)
    return float(10 * np.log10(np.mean(low ** 2) / np.mean(y ** 2)))


def leaves(d, path=""):
    if isinstance(d, dict):
        for k, v in d.items():
            yield from leaves(v, f"{path}/{k}")
    elif isinstance(d, list):
        for i, v in enumerate(d):
            yield from leaves(v, f"{path}/{i}")
    elif isinstance(d, (int, float)) and not isinstance(d, bool):
        yield path, float(d)


def moved(base, now):
    """goals.py figures that moved past the tolerances."""
    b, out = dict(leaves(base)), []
    for k, v in leaves(now):
        if k not in b or "trim_db" in k or k.endswith("/drive"):
            continue
        o, kl = b[k], k.lower()
        if "rest_997" in kl:
            bad = v > o + 1.0
        elif "thd" in kl or "hz" in kl or "corners" in kl:
            bad = abs(v - o) > 0.1 * abs(o)
        else:
            bad = "db" in kl and abs(v - o) > 1.0
        if bad:
            out.append(f"{k} {o:.4g} -> {v:.4g}")
    return out


def grid(args):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANT_SB")}
    for name, value in (("VANT_SB", args.amps), ("VANT_SBD", args.drive), ("VANT_SBHP", args.hp)):
        if value:
            env[name] = value
    hz, dbs = floats(args.hz, GRID_HZ), floats(args.db, GRID_DB)
    cases = [(t, f, d) for t in rest.TONES for f in hz for d in dbs]
    with ThreadPoolExecutor(args.jobs) as pool:
        found = list(pool.map(lambda c: burst.burst(rest.render(args.render, args.bundle, burst.tone(c[1], c[2]),
                                                           rest.TONES[c[0]], env)), cases))
        shares = list(pool.map(lambda x: low_share_db(rest.render(args.render, args.bundle, x, rest.TONES["default"], env)),
                               playing()))
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "goals.json")
        subprocess.run([sys.executable, os.path.join(HERE, "goals.py"), "--render", args.render, "--bundle", args.bundle,
                        "--jobs", str(args.jobs), "--json", path], check=True, capture_output=True, env=env)
        goals = json.load(open(path))
    if args.write_base:
        json.dump(goals, open(args.base, "w"))
    table = dict(zip(cases, found))
    for t in rest.TONES:
        point = table.get((t, 25.0, -20.0))
        worst = max((table[c]["mean_db"], c[1], c[2]) for c in cases if c[0] == t)
        at = f"25 Hz -20 dBFS {point['mean_db']:.1f} / {point['loudest_db']:.1f} dB; " if point else ""
        print(f"{t:8s} {at}worst on the grid {worst[0]:.1f} dB at {worst[1]:g} Hz {worst[2]:g} dBFS")
    print(f"below 40 Hz, default tone: phrase {shares[0]:.1f} dB, chords {shares[1]:.1f} dB")
    if args.table:
        for t in rest.TONES:
            print(f"{t:8s} dBFS " + " ".join(f"{d:7g}" for d in dbs))
            for f in hz:
                print(f"  {f:5g} Hz    " + " ".join(f"{table[(t, f, d)]['mean_db']:7.1f}" for d in dbs))
    if not args.write_base:
        base = json.load(open(args.base))
        bad = moved(base, goals)
        print(f"goals moved: {len(bad)}" + "".join(f"\n  {b}" for b in bad))
        low = np.asarray(base["curves_hz"]) < 130.0
        print("response at -20 dBFS, 40-130 Hz, largest move: " + ", ".join(
            f"{k} {np.max(np.abs(np.asarray(goals['curves'][k]) - np.asarray(v))[low]):.1f} dB"
            for k, v in base["curves"].items()))


# ---------------------------------------------------------------------------------------------
# The linearised model.

def linearise(arrays, knob):
    """(A, B, C, D) of s_t = A s_{t-1} + B u_t, y_t = C s_{t-1} + D u_t around the rest state."""
    w_ih, w_hh, b_ih, b_hh, dense, _ = arrays
    h = w_hh.shape[1]
    cond = [knob] if w_ih.shape[1] > 1 else []
    bias = b_ih + b_hh
    sig = lambda v: 1.0 / (1.0 + np.exp(-v))  # noqa: E731

    def step(s, u):
        g = w_ih @ np.array([u] + cond) + w_hh @ s[:h] + bias
        i, f, c, o = np.split(g, 4)
        cell = sig(f) * s[h:] + sig(i) * np.tanh(c)
        return np.concatenate([sig(o) * np.tanh(cell), cell])

    s = np.zeros(2 * h)
    for _ in range(20000):
        s = step(s, 0.0)
    eps = 1e-6
    a = np.stack([(step(s + eps * e, 0.0) - step(s - eps * e, 0.0)) / (2 * eps) for e in np.eye(2 * h)], 1)
    b = (step(s, eps) - step(s, -eps)) / (2 * eps)
    w = np.concatenate([dense, np.zeros(h)])
    return a, b.reshape(-1, 1), (w @ a).reshape(1, -1), np.array([[1.0 + w @ b]])


def hankel(a, b, c):
    def root(m):
        lam, v = np.linalg.eigh((m + m.T) / 2)
        return v @ np.diag(np.sqrt(np.maximum(lam, 0.0)))
    lp = root(linalg.solve_discrete_lyapunov(a, b @ b.T))
    lq = root(linalg.solve_discrete_lyapunov(a.T, c.T @ c))
    return linalg.svd(lq.T @ lp, compute_uv=False)


def response(sys_, f):
    a, b, c, d = sys_
    z = np.exp(2j * np.pi * f / RATE)
    return d[0, 0] + (c @ np.linalg.solve(z * np.eye(len(a)) - a, b))[0, 0]


def linear(args):
    import zbm
    raw = zbm.read_zbm(os.path.join(SOUND, f"{args.model}.zbm"))
    lin = linearise([a.astype(np.float64) for a in raw], args.knob)
    print(f"{args.model}: spectral radius at rest {max(abs(np.linalg.eigvals(lin[0]))):.4f}")
    print("Hankel singular values", " ".join(f"{v:.2g}" for v in hankel(*lin[:3])[:14]))

    def model(x):
        cond = None if raw[0].shape[1] == 1 else np.full((1, len(x), 1), args.knob, np.float32)
        return zbm.run_reference(raw, np.asarray(x, np.float32)[None], cond)[0].astype(np.float64)

    t = np.arange(RATE) / RATE
    for f in (20, 25, 30, 46, 60, 100, 1000):
        r = response(lin, f)
        x = 1e-3 * np.sin(2 * np.pi * f * t)
        y = model(x)[RATE // 2:]
        m = 2 * np.mean(y * np.exp(-2j * np.pi * f * t[RATE // 2:])) / (-1e-3j)
        print(f"{f:5d} Hz linearised {20 * np.log10(abs(r)):6.1f} dB {np.degrees(np.angle(r)):7.1f} deg;"
              f" model at 1e-3 {20 * np.log10(abs(m)):6.1f} dB {np.degrees(np.angle(m)):7.1f} deg")
    if not args.split:
        return
    sos = signal.butter(4, args.split, "highpass", fs=RATE, output="sos")
    a, b, c, d = lin
    lin_d = (a, b, c, d, 1.0 / RATE)

    def split(x):
        high = signal.sosfilt(sos, x)
        return model(high) + signal.dlsim(lin_d, x - high)[1][:, 0]

    t = np.arange(int(1.2 * RATE)) / RATE
    for f in GRID_HZ:
        for db in (-26, -20, -14, -8):
            x = 10 ** (db / 20) * np.sin(2 * np.pi * f * t)
            print(f"{f:g} Hz {db} dBFS above 2 kHz: model {above_2k(model(x)):6.1f} dB, split {above_2k(split(x)):6.1f} dB")
    for label, x in zip(("phrase", "chords"), playing()):
        for peak in (-20, -6):
            x = x * 10 ** (peak / 20) / np.max(np.abs(x))
            m, s = model(x), split(x)
            print(f"{label} at {peak} dBFS peak: split against model {10 * np.log10(np.mean((m - s) ** 2) / np.mean(m ** 2)):.1f} dB")


def model_against_circuit(case):
    """(model, circuit) above 2 kHz against the whole output of a 1.5 s sine at amplitude a, behind the
    engine's bend (the drive at its knob), from 0.5 s to 0.2 s before the end, in dB."""
    import circuits as circ
    import dataset
    import zbm
    name, f, a, knob = case
    tail = RATE // 5  # the circuits' resamplers ring at the end of a clip
    t = np.arange(int(1.5 * RATE)) / RATE
    x = dataset.front((a * np.sin(2 * np.pi * f * t)).astype(np.float32), RATE)
    raw = zbm.read_zbm(os.path.join(SOUND, f"{name}.zbm"))
    if name == "drive":
        y = zbm.run_reference(raw, x[None], np.full((1, len(x), 1), knob, np.float32))[0]
        return above_2k(y, tail), above_2k(circ.drive_pedal(x, knob), tail)
    return above_2k(zbm.run_reference(raw, x[None], None)[0], tail), above_2k(circ.amplifier(x, name), tail)


def models(args):
    from concurrent.futures import ProcessPoolExecutor
    cases = [(n, f, a, args.knob) for n in args.models.split(",") for f in floats(args.hz, ())
             for a in floats(args.amp, ())]
    with ProcessPoolExecutor(args.jobs) as pool:
        for (n, f, a, _), (m, c) in zip(cases, pool.map(model_against_circuit, cases)):
            print(f"{n:5s} {f:5g} Hz at {a:g}: model {m:6.1f} dB, circuit {c:6.1f} dB above 2 kHz")


def systems(args):
    """Each model's system at rest as sub-bass-split.patch reads it: the order, then A, B, C and D."""
    import zbm
    os.makedirs(args.out, exist_ok=True)
    for name, knob, out in (("ampL", 0.8, "ampL"), ("ampR", 0.8, "ampR"), ("drive", 0.8, "drive08"), ("drive", 1.0, "drive10")):
        raw = zbm.read_zbm(os.path.join(SOUND, f"{name}.zbm"))
        a, b, c, d = linearise([v.astype(np.float64) for v in raw], knob)
        with open(os.path.join(args.out, f"lin_{out}.txt"), "w") as f:
            f.write(f"{len(a)}\n")
            for part in (a, b, c, d):
                f.write(" ".join(repr(float(v)) for v in np.ravel(part)) + "\n")


# ---------------------------------------------------------------------------------------------
# The circuits' chain.

def circuits(args):
    import circuits as circ
    import dataset
    _, cab_l = wavfile.read(os.path.join(SOUND, "cabL.wav"))
    _, cab_r = wavfile.read(os.path.join(SOUND, "cabR.wav"))

    def bend(x):  # the engine's bend in front of each model
        return dataset.front(np.asarray(x, np.float32), RATE)

    def chain(x, knob=0.8, trim_db=0.0):
        d = bend(circ.drive_pedal(bend(x * 10 ** (trim_db / 20)), knob))
        left = signal.fftconvolve(circ.amplifier(d, "ampL"), cab_l)[:len(x)]
        right = signal.fftconvolve(circ.amplifier(d, "ampR"), cab_r)[:len(x)]
        return (left + right) / 2

    def measure(y):
        # The circuits' resamplers ring at the end of a clip: the last 0.2 s are left out.
        return burst.burst(y[:-int(0.2 * RATE)])

    for f in floats(args.hz, GRID_HZ):
        for db in floats(args.db, GRID_DB):
            x = burst.tone(f, db)
            a, b = measure(chain(x)), measure(chain(x, 1.0, 12.0))
            print(f"{f:g} Hz {db:g} dBFS: default {a['mean_db']} / {a['loudest_db']} dB, pushed {b['mean_db']} / {b['loudest_db']} dB")
    for label, x in zip(("phrase", "chords"), playing()):
        print(f"{label}: below 40 Hz {low_share_db(chain(x)):.1f} dB")


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="what", required=True)
    g = sub.add_parser("grid")
    g.add_argument("--render", required=True)
    g.add_argument("--bundle", default=os.path.join(SOUND, "default.zbb"))
    g.add_argument("--base", required=True, help="goals.py json of the baseline")
    g.add_argument("--write-base", action="store_true", help="write this run's goals as the baseline")
    g.add_argument("--amps", default="")
    g.add_argument("--drive", default="")
    g.add_argument("--hp", default="")
    g.add_argument("--jobs", type=int, default=8)
    g.add_argument("--hz", default="", help="the grid's frequencies, comma-separated (default 20,25,30)")
    g.add_argument("--db", default="", help="the grid's levels in dBFS (default -26,-20,-14)")
    g.add_argument("--table", action="store_true", help="print every case")
    m = sub.add_parser("linear")
    m.add_argument("--model", choices=("ampL", "ampR", "drive"), required=True)
    m.add_argument("--knob", type=float, default=0.8)
    m.add_argument("--split", type=float, default=0.0, help="crossover of the split, Hz")
    c = sub.add_parser("circuits")
    c.add_argument("--hz", default="")
    c.add_argument("--db", default="")
    o = sub.add_parser("models")
    o.add_argument("--hz", default="25,41,82,110")
    o.add_argument("--amp", default="0.1,0.4")
    o.add_argument("--models", default="drive,ampL,ampR")
    o.add_argument("--knob", type=float, default=0.8, help="the drive's knob")
    o.add_argument("--jobs", type=int, default=8)
    s = sub.add_parser("systems")
    s.add_argument("--out", required=True)
    args = ap.parse_args()
    {"grid": grid, "linear": linear, "circuits": circuits, "models": models, "systems": systems}[args.what](args)


if __name__ == "__main__":
    main()
