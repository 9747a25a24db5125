"""The whole chain measured against the sound goals, through the C++ renderer (output limiter off).

  /usr/bin/python3 tools/sound/goals.py --render <build>/tools/render/vant_render \
      [--bundle resources/sound/default.zbb] [--json out.json]

Every test signal is rendered in a fresh core, so no reverb tail or auto-level state carries from
one tone to the next. The output is the engine's sum of both amplifier channels (left output).

- response: fundamental of stepped sines at -20 dBFS, re 1 kHz; the low corner is where the curve
  last rises through -3 dB coming up from 20 Hz, the high corner where it last falls through -3 dB;
  the presence rise is the largest value from 2 to 4 kHz.
- touch: THD (harmonics 2..10) of a 1 kHz tone at -40, -20 and -6 dBFS.
- pushed: for each drive setting and input trim, 1 kHz tones of 1 s at -12, -6 and 0 dBFS: the
  output level steps between them, the THD at each, and the level's sag over the last 0.8 s.
- crest: peak over RMS of a picked single-note phrase.
- rest: the non-harmonic rest of a 997 Hz sine stepped from -40 to 0 dBFS (1.5 s a step, one file,
  reverb off) for the default tone and the pushed tone (drive 1.0, input trim +12 dB), at -6 and
  0 dBFS in. The rest (tools/sound/rest.py, rest_db) is the energy from 20 Hz to 20 kHz outside
  windows of +-10 Hz around every harmonic of 997 Hz, over the energy in the window around 997 Hz,
  in dBc, from the Blackman-Harris windowed spectrum of the step's last second. At 997 Hz the
  harmonics' folds off 24 kHz land between the harmonics (48000 = 48 x 997 + 144), so the rest is
  what aliasing leaves; a clean chain measures below -90 dBc.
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
import guitar  # noqa: E402
import rest  # noqa: E402

RATE = 48000
RESPONSE_HZ = np.unique(np.concatenate([40.0 * 2.0 ** (np.arange(0, 48) / 6.0), [100, 125, 160, 1000]]))
RESPONSE_HZ = RESPONSE_HZ[RESPONSE_HZ <= 12000.0]
# Drive settings: None is the pedal off; the knob's lowest values run the low-drive blend.
DRIVES = [None, 0.0, 0.25, 0.5, 0.8, 1.0]
TRIMS_DB = [-12.0, 0.0, 12.0]
PUSH_LEVELS_DB = [-12.0, -6.0, 0.0]


def tone_xml(path, drive=0.8, trim_db=0.0):
    on = drive is not None
    with open(path, "w") as f:
        f.write(f'<Vantoro driveOn="{int(on)}" dist="{drive if on else 0.8}" inputTrimDb="{trim_db}"/>\n')


class Chain:
    def __init__(self, render, bundle, jobs=3):
        self.render, self.bundle, self.jobs = render, bundle, jobs
        self.tmp = tempfile.TemporaryDirectory()
        self.count = 0

    def run(self, x, drive=0.8, trim_db=0.0):
        """Renders one signal through a fresh core; returns the left output."""
        self.count += 1
        d = self.tmp.name
        k = f"{os.getpid()}_{self.count}_{np.random.randint(1 << 30)}"
        src, dst, tone = (os.path.join(d, f"{k}.{e}") for e in ("in.wav", "out.wav", "xml"))
        wavfile.write(src, RATE, np.asarray(x, np.float32))
        tone_xml(tone, drive, trim_db)
        subprocess.run([self.render, src, dst, "--no-limiter", "--bundle", self.bundle, "--tone", tone],
                       check=True, capture_output=True)
        _, y = wavfile.read(dst)
        for p in (src, dst, tone):
            os.remove(p)
        return (y[:, 0] if y.ndim > 1 else y).astype(np.float64)

    def map(self, fn, items):
        with ThreadPoolExecutor(self.jobs) as pool:
            return list(pool.map(fn, items))


def sine(db, freq, seconds):
    t = np.arange(int(seconds * RATE)) / RATE
    return (10 ** (db / 20) * np.sin(2 * np.pi * freq * t)).astype(np.float32)


def amplitude(y, freq):
    """Amplitude of the component at freq by least squares over y."""
    t = np.arange(len(y)) / RATE
    basis = np.stack([np.sin(2 * np.pi * freq * t), np.cos(2 * np.pi * freq * t)], 1)
    c, *_ = np.linalg.lstsq(basis, y, rcond=None)
    return float(np.hypot(*c))


def thd(y, freq=1000.0):
    """THD (harmonics 2..10 over the fundamental) of y."""
    fund = amplitude(y, freq)
    harm = np.sqrt(sum(amplitude(y, k * freq) ** 2 for k in range(2, 11) if k * freq < RATE / 2))
    return float(harm / max(fund, 1e-30))


def db(v):
    return float(20 * np.log10(max(v, 1e-30)))


def response(chain, drive=0.8, trim_db=0.0, level_db=-20.0):
    """Response re 1 kHz in dB on RESPONSE_HZ."""
    def one(f):
        y = chain.run(sine(level_db, f, 0.3), drive, trim_db)
        return amplitude(y[int(0.15 * RATE):], f)
    amps = np.array(chain.map(one, list(RESPONSE_HZ)))
    ref = amps[np.argmin(np.abs(RESPONSE_HZ - 1000.0))]
    return 20 * np.log10(np.maximum(amps, 1e-30) / ref)


def corners(resp):
    """(low, high) -3 dB corners re 1 kHz, interpolated on the log-frequency axis."""
    f, r = np.log(RESPONSE_HZ), resp + 3.0
    above = np.nonzero(r >= 0)[0]
    lo_i, hi_i = above[0], above[-1]
    low = RESPONSE_HZ[0] if lo_i == 0 else float(np.exp(np.interp(0.0, [r[lo_i - 1], r[lo_i]], f[lo_i - 1:lo_i + 1])))
    high = RESPONSE_HZ[-1] if hi_i == len(r) - 1 else \
        float(np.exp(np.interp(0.0, [r[hi_i + 1], r[hi_i]], [f[hi_i + 1], f[hi_i]])))
    return float(low), float(high)


def response_summary(resp):
    at = lambda hz: float(np.interp(np.log(hz), np.log(RESPONSE_HZ), resp))  # noqa: E731
    band = (RESPONSE_HZ >= 100) & (RESPONSE_HZ <= 160)
    pres = (RESPONSE_HZ >= 2000) & (RESPONSE_HZ <= 4000)
    low, high = corners(resp)
    return {"db_100": at(100), "db_125": at(125), "db_2500": at(2500), "db_8000": at(8000),
            "low_band_min_db": float(resp[band].min()), "low_band_max_db": float(resp[band].max()),
            "presence_db": float(resp[pres].max()),
            "presence_hz": float(RESPONSE_HZ[pres][np.argmax(resp[pres])]),
            "low_corner_hz": low, "high_corner_hz": high}


def touch(chain, levels=(-40.0, -30.0, -20.0, -12.0, -6.0, 0.0)):
    ys = chain.map(lambda v: chain.run(sine(v, 1000.0, 0.5)), list(levels))
    return {f"thd_at_{v:g}dBFS": thd(y[RATE // 4:]) for v, y in zip(levels, ys)}


def pushed(chain, drives=DRIVES, trims=TRIMS_DB, levels=PUSH_LEVELS_DB):
    """Per drive and trim: output levels, steps and THD of 1 s tones."""
    cases = [(d, t, v) for d in drives for t in trims for v in levels]

    def one(case):
        d, t, v = case
        y = chain.run(sine(v, 1000.0, 1.0), d, t)
        early, late = y[int(0.2 * RATE):int(0.3 * RATE)], y[int(0.9 * RATE):]
        rms = lambda s: np.sqrt(np.mean(s ** 2))  # noqa: E731
        return db(rms(late)), thd(late), db(rms(late)) - db(rms(early))
    got = dict(zip(cases, chain.map(one, cases)))
    rows = []
    for d in drives:
        for t in trims:
            lv = [got[(d, t, v)][0] for v in levels]
            th = [got[(d, t, v)][1] for v in levels]
            rows.append({"drive": "off" if d is None else d, "trim_db": t, "level_db": lv,
                         "steps_db": list(np.diff(lv)), "thd": th,
                         "sag_db": [got[(d, t, v)][2] for v in levels]})
    return rows


def phrase(seconds=4.0, peak_db=-12.0, seed=31):
    rng = np.random.default_rng(seed)
    x = guitar.pickup(guitar.single_notes(rng, seconds))
    return (x * 10 ** (peak_db / 20) / np.max(np.abs(x))).astype(np.float32)


def crest(chain, peak_db=-12.0):
    y = chain.run(phrase(peak_db=peak_db))[RATE // 10:]
    return db(np.max(np.abs(y)) / np.sqrt(np.mean(y ** 2)))


def rest_997(chain):
    """The 997 Hz rest in dBc at each of rest.LEVELS_DB for the default and the pushed tone."""
    def one(name):
        y = rest.render(chain.render, chain.bundle, rest.stepped_sine(997.0), rest.TONES[name])
        return name, [rest.rest_db(s, 997.0) for s in rest.steps(y, len(rest.LEVELS_DB))]
    return dict(chain.map(one, list(rest.TONES)))


def measure_all(chain):
    out = {"response": {}, "corners_by_drive": {}}
    resp_by_drive = {}
    for d in DRIVES:
        r = response(chain, d)
        resp_by_drive["off" if d is None else str(d)] = r
        out["corners_by_drive"]["off" if d is None else str(d)] = corners(r)
    out["response"]["default"] = response_summary(resp_by_drive["0.8"])
    out["response"]["drive_off"] = response_summary(resp_by_drive["off"])
    out["shape_diff_off_db"] = float(np.max(np.abs(
        resp_by_drive["0.8"] - resp_by_drive["off"])[(RESPONSE_HZ >= 80) & (RESPONSE_HZ <= 8000)]))
    out["touch"] = touch(chain)
    out["pushed"] = pushed(chain)
    out["crest_db"] = {"-12dBFS": crest(chain, -12.0), "-6dBFS": crest(chain, -6.0)}
    out["rest_997_dbc"] = rest_997(chain)
    out["curves"] = {k: list(map(float, v)) for k, v in resp_by_drive.items()}
    out["curves_hz"] = list(map(float, RESPONSE_HZ))
    return out


def verdict(m):
    """The goals, one line each: (name, figure, met)."""
    d, off = m["response"]["default"], m["response"]["drive_off"]
    lines = [
        ("100-160 Hz re 1 kHz, dB", f"{d['low_band_min_db']:+.1f}..{d['low_band_max_db']:+.1f}",
         d["low_band_min_db"] >= 0 and d["low_band_max_db"] <= 10),
        ("low corner, Hz", f"{d['low_corner_hz']:.0f}", d["low_corner_hz"] <= 90),
        ("presence 2-4 kHz, dB", f"{d['presence_db']:+.1f} at {d['presence_hz']:.0f} Hz",
         3 <= d["presence_db"] <= 12),
        ("high corner, kHz", f"{d['high_corner_hz'] / 1000:.2f}", 4500 <= d["high_corner_hz"] <= 7000),
        ("shape drive off, max diff dB", f"{m['shape_diff_off_db']:.1f}", m["shape_diff_off_db"] <= 6),
        ("low corner every drive, Hz", ", ".join(f"{k}:{v[0]:.0f}" for k, v in m["corners_by_drive"].items()),
         all(v[0] <= 120 for v in m["corners_by_drive"].values())),
        ("THD -40 dBFS, %", f"{100 * m['touch']['thd_at_-40dBFS']:.2f}", m["touch"]["thd_at_-40dBFS"] < 0.015),
        ("THD -6 dBFS, %", f"{100 * m['touch']['thd_at_-6dBFS']:.1f}", m["touch"]["thd_at_-6dBFS"] > 0.30),
    ]
    steps = [s for r in m["pushed"] for s in r["steps_db"]]
    folds = [r for r in m["pushed"] if any(b < a - 1e-3 for a, b in zip(r["thd"], r["thd"][1:]))]
    lines.append(("pushed level steps, dB", f"{min(steps):+.2f}..{max(steps):+.2f}",
                  min(steps) >= -1 and max(steps) <= 3))
    # Where the tone already distorts (THD at least 30 % before the step) the amplifier should compress.
    hot = [s for r in m["pushed"] for s, t in zip(r["steps_db"], r["thd"]) if t >= 0.30]
    lines.append(("steps from THD >= 30 %, dB", f"{min(hot):+.2f}..{max(hot):+.2f}" if hot else "none",
                  not hot or (min(hot) >= -1 and max(hot) <= 3)))
    falls = [1 - b / a for r in m["pushed"] for a, b in zip(r["thd"], r["thd"][1:]) if b < a]
    lines.append(("pushed THD falls in cases", f"{len(folds)} of {len(m['pushed'])}"
                  + (f" (largest {100 * max(falls):.0f} % of itself)" if falls else ""), not folds))
    lines.append(("crest -12 dBFS phrase, dB", f"{m['crest_db']['-12dBFS']:.1f}", m["crest_db"]["-12dBFS"] >= 16))
    # The rest at -6 and 0 dBFS in: the pushed tone at most -60 dBc, the default tone at most -75 dBc
    # (before the models ran at twice the chain rate: -88.5 / -75.8 default, -43.9 / -41.7 pushed).
    at = [rest.LEVELS_DB.index(-6.0), rest.LEVELS_DB.index(0.0)]
    for name, limit in (("pushed", -60.0), ("default", -75.0)):
        r = [m["rest_997_dbc"][name][i] for i in at]
        lines.append((f"997 Hz rest {name} -6/0 dBFS, dBc", f"{r[0]:.1f} / {r[1]:.1f}", max(r) <= limit))
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--render", required=True)
    ap.add_argument("--bundle", default="resources/sound/default.zbb")
    ap.add_argument("--json", default=None)
    ap.add_argument("--jobs", type=int, default=3)
    args = ap.parse_args()
    m = measure_all(Chain(args.render, args.bundle, args.jobs))
    for name, fig, ok in verdict(m):
        print(f"{'ok ' if ok else 'NO '} {name:32s} {fig}")
    for r in m["pushed"]:
        print(f"  drive {r['drive']!s:5} trim {r['trim_db']:+5.0f}: levels "
              + " ".join(f"{v:+6.1f}" for v in r["level_db"]) + "  THD % "
              + " ".join(f"{100 * v:5.1f}" for v in r["thd"]) + "  sag "
              + " ".join(f"{v:+4.1f}" for v in r["sag_db"]))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(m, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
