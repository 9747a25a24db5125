"""Measures the trained models and the whole chain and draws the review figures.

  /usr/bin/python3 tools/sound/analyse.py --sound resources/sound --figures docs/sound \
      [--render /work/build-x/tools/render/vant_render [--compare docs/sound/first-pass.zbb]]

For each model (run with the engine's own activations): the static transfer curve, THD against
input level at 1 kHz, and a spectrogram of a strummed chord; for each cabinet its frequency
response; for the whole chain (through the C++ renderer, default tone) the same curve, THD and
spectrogram. Prints the figures the quality goals name and writes them to measurements.json in
the figures folder. With the renderer, the chain is also measured against the sound goals
(goals.py) and drawn beside an earlier bundle (--compare): response at -20 dBFS with the drive on
and off, THD against level, and a low-string chord's spectrogram.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.io import wavfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import matplotlib  # noqa: E402
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import dataset  # noqa: E402
import goals  # noqa: E402
import guitar  # noqa: E402
import zbm  # noqa: E402

RATE = 48000
LEVELS_DB = np.arange(-42.0, 1.0, 2.0)


def sine(db, freq=1000.0, seconds=0.25):
    t = np.arange(int(seconds * RATE)) / RATE
    return (10 ** (db / 20) * np.sin(2 * np.pi * freq * t)).astype(np.float32)


def thd(y, freq=1000.0):
    """THD (harmonics 2..10 over the fundamental) of the last half of y."""
    y = y[len(y) // 2:]
    w = np.hanning(len(y))
    spec = np.abs(np.fft.rfft(y * w))
    bins = np.fft.rfftfreq(len(y), 1.0 / RATE)

    def peak(f):
        i = np.argmin(np.abs(bins - f))
        return np.sqrt(np.sum(spec[max(i - 3, 0):i + 4] ** 2))

    fund = peak(freq)
    harm = np.sqrt(sum(peak(k * freq) ** 2 for k in range(2, 11) if k * freq < RATE / 2))
    return float(harm / max(fund, 1e-30))


class ModelRunner:
    def __init__(self, path, knob=None):
        self.model = zbm.read_zbm(path)
        self.knob = knob

    def __call__(self, batch):
        """The model as the engine runs it for the default tone (bent input, chain rate, engine activations)."""
        return dataset.run_as_engine(self.model, batch, self.knob if self.model[0].shape[1] > 1 else None)


class ChainRunner:
    """The whole chain through the C++ renderer with the default tone."""

    def __init__(self, render, bundle, tone=None):
        self.render, self.bundle, self.tone = render, bundle, tone

    def __call__(self, batch):
        batch = np.atleast_2d(batch)
        out = []
        with tempfile.TemporaryDirectory() as d:
            for k, x in enumerate(batch):
                src, dst = os.path.join(d, f"in{k}.wav"), os.path.join(d, f"out{k}.wav")
                wavfile.write(src, RATE, x.astype(np.float32))
                cmd = [self.render, src, dst, "--no-limiter", "--bundle", self.bundle]
                if self.tone:
                    cmd += ["--tone", self.tone]
                subprocess.run(cmd, check=True, capture_output=True)
                _, y = wavfile.read(dst)
                out.append(y[:, 0] if y.ndim > 1 else y)
        return np.stack(out)


def measure(runner):
    ys = runner(np.stack([sine(db) for db in LEVELS_DB]))
    thds = [thd(y) for y in ys]
    gains = [20 * np.log10(np.sqrt(np.mean(y[len(y) // 2:] ** 2)) /
                           np.sqrt(np.mean(sine(db)[len(y) // 2:] ** 2))) for y, db in zip(ys, LEVELS_DB)]
    x = sine(0.0, 50.0, 0.2)
    y = runner(x[None])[0]
    return dict(thd=thds, gain_db=gains, curve_in=x[-RATE // 50:], curve_out=y[-RATE // 50:])


def plot_model(name, meas, chord_out, figures):
    fig, ax = plt.subplots(1, 3, figsize=(15, 4.2))
    ax[0].plot(meas["curve_in"], meas["curve_out"])
    ax[0].set(title=f"{name}: transfer at 50 Hz, full scale", xlabel="input", ylabel="output")
    ax[0].grid(True)
    ax[1].semilogy(LEVELS_DB, np.maximum(np.array(meas["thd"]) * 100, 1e-3), "o-")
    ax[1].set(title=f"{name}: THD at 1 kHz", xlabel="input level, dBFS", ylabel="THD, %")
    ax[1].grid(True, which="both")
    ax[2].specgram(chord_out, NFFT=2048, Fs=RATE, noverlap=1536, cmap="magma", vmin=-140)
    ax[2].set(title=f"{name}: E major chord", xlabel="s", ylabel="Hz", ylim=(0, 12000))
    fig.tight_layout()
    fig.savefig(os.path.join(figures, f"{name}.png"), dpi=80)
    plt.close(fig)


def plot_cabinets(sound, figures):
    fig, ax = plt.subplots(figsize=(8, 4))
    for name in ("cabL.wav", "cabR.wav"):
        _, h = wavfile.read(os.path.join(sound, name))
        spec = np.abs(np.fft.rfft(h, 65536))
        f = np.fft.rfftfreq(65536, 1.0 / RATE)
        ax.semilogx(f[1:], 20 * np.log10(np.maximum(spec[1:], 1e-9)), label=name)
    ax.set(title="Cabinet responses", xlabel="Hz", ylabel="dB", xlim=(20, 20000), ylim=(-60, 15))
    ax.grid(True, which="both")
    ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(figures, "cabinets.png"), dpi=80)
    plt.close(fig)


def low_chord(seconds=2.5, peak_db=-6.0, seed=11):
    """An E5 power chord on the three low strings (82, 123, 165 Hz), strummed over 24 ms."""
    rng = np.random.default_rng(seed)
    n = int(seconds * RATE)
    out = np.zeros(n)
    for k, freq in enumerate((82.41, 123.47, 164.81)):
        start = int(0.012 * k * RATE)
        out[start:] += guitar.pluck(rng, freq, (n - start) / RATE, 0.8, 3.0, False, 0.15)
    out = guitar.pickup(out)
    return (out * 10 ** (peak_db / 20) / np.max(np.abs(out))).astype(np.float32)


def plot_chain_comparison(sets, figures):
    """sets: [(label, goals.Chain)]; draws the chain's response, THD and a low chord per set."""
    hz = goals.RESPONSE_HZ
    fig, ax = plt.subplots(figsize=(9, 4.5))
    for (label, chain), style in zip(sets, ("-", "--")):
        for drive, colour in ((0.8, "C0"), (None, "C1")):
            r = goals.response(chain, drive)
            ax.semilogx(hz, r, style, color=colour,
                        label=f"{label}, drive {'off' if drive is None else 'on (0.8)'}")
    ax.axhspan(0, 10, xmin=0, xmax=1, color="0.9", zorder=0)
    ax.set(title="Whole chain, default tone: response at -20 dBFS re 1 kHz", xlabel="Hz", ylabel="dB",
           xlim=(40, 12000), ylim=(-36, 15))
    ax.grid(True, which="both")
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(os.path.join(figures, "chain_response.png"), dpi=80)
    plt.close(fig)

    fig, ax = plt.subplots(figsize=(7, 4.5))
    for (label, chain), style in zip(sets, ("o-", "s--")):
        ys = chain.map(lambda v: chain.run(sine(v, 1000.0, 0.5)), list(LEVELS_DB))
        ax.semilogy(LEVELS_DB, [max(100 * goals.thd(y[RATE // 4:].astype(np.float64)), 1e-3) for y in ys],
                    style, label=label)
    ax.axhline(1.5, color="0.5", lw=0.8)
    ax.axhline(30, color="0.5", lw=0.8)
    ax.set(title="Whole chain, default tone: THD at 1 kHz", xlabel="input level, dBFS", ylabel="THD, %")
    ax.grid(True, which="both")
    ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(figures, "chain_thd.png"), dpi=80)
    plt.close(fig)

    chord = low_chord()
    fig, ax = plt.subplots(1, len(sets) + 1, figsize=(5.5 * (len(sets) + 1), 4.2))
    for k, (label, chain) in enumerate(sets):
        y = chain.run(chord)
        ax[k].specgram(y, NFFT=4096, Fs=RATE, noverlap=3584, cmap="magma", vmin=-130)
        ax[k].set(title=f"{label}: E5 chord, low strings, -6 dBFS", xlabel="s", ylabel="Hz", ylim=(0, 1500))
        spec = np.abs(np.fft.rfft(y * np.hanning(len(y))))
        f = np.fft.rfftfreq(len(y), 1.0 / RATE)
        # Third-octave smoothing, so the two sets' curves compare at a glance.
        smooth = [np.sqrt(np.mean(spec[(f >= c / 2 ** (1 / 6)) & (f < c * 2 ** (1 / 6))] ** 2))
                  for c in goals.RESPONSE_HZ]
        ax[-1].semilogx(goals.RESPONSE_HZ, 20 * np.log10(np.maximum(smooth, 1e-12)), label=label)
    ax[-1].set(title="E5 chord: long-term spectrum", xlabel="Hz", ylabel="dB", xlim=(40, 12000))
    ax[-1].grid(True, which="both")
    ax[-1].legend()
    fig.tight_layout()
    fig.savefig(os.path.join(figures, "low_chord.png"), dpi=80)
    plt.close(fig)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sound", required=True)
    ap.add_argument("--figures", required=True)
    ap.add_argument("--render", default=None)
    ap.add_argument("--tone", default=None)
    ap.add_argument("--compare", default=None, help="an earlier bundle to draw the chain figures beside")
    args = ap.parse_args()
    os.makedirs(args.figures, exist_ok=True)
    chord = guitar.strummed_chord(2.0) * np.float32(0.5)
    report = {}
    runners = [("drive_0.24", ModelRunner(os.path.join(args.sound, "drive.zbm"), 0.24)),
               ("drive_1.0", ModelRunner(os.path.join(args.sound, "drive.zbm"), 1.0)),
               ("ampL", ModelRunner(os.path.join(args.sound, "ampL.zbm"))),
               ("ampR", ModelRunner(os.path.join(args.sound, "ampR.zbm")))]
    if args.render:
        runners.append(("chain", ChainRunner(args.render, os.path.join(args.sound, "default.zbb"), args.tone)))
    for name, runner in runners:
        meas = measure(runner)
        out = runner(chord[None])[0]
        plot_model(name, meas, out, args.figures)
        lv = list(LEVELS_DB)
        report[name] = {"thd_at_-30dBFS": meas["thd"][lv.index(-30.0)],
                        "thd_at_-6dBFS": meas["thd"][lv.index(-6.0)],
                        "gain_db_at_-42dBFS": meas["gain_db"][0],
                        "chord_peak_dbfs": float(20 * np.log10(np.max(np.abs(out)) + 1e-30))}
        print(name, json.dumps(report[name]), flush=True)
    plot_cabinets(args.sound, args.figures)
    report["drive_gain_range_db"] = (report["drive_1.0"]["gain_db_at_-42dBFS"]
                                     - report["drive_0.24"]["gain_db_at_-42dBFS"])
    # Low-drive blend against the amplifier-only pair, on the guitar clips of the drive's
    # held-out seed, driven at the lowest knob value.
    rng = np.random.default_rng(4242)
    clips = np.stack([guitar.clip(rng, 1.0) for _ in range(6)])
    driven = ModelRunner(os.path.join(args.sound, "drive.zbm"), 0.24)(clips)
    blend = -0.8 * np.tanh(3.2 * clips)
    for amp in ("ampL", "ampR"):
        y = ModelRunner(os.path.join(args.sound, f"{amp}.zbm"))(driven)
        report[f"blend_minus_{amp}_db"] = float(10 * np.log10(np.sum(blend ** 2) / np.sum(y ** 2)))
    if args.render:
        chain = goals.Chain(args.render, os.path.join(args.sound, "default.zbb"))
        m = goals.measure_all(chain)
        report["goals"] = {name: {"figure": fig, "met": bool(ok)} for name, fig, ok in goals.verdict(m)}
        report["chain_goal_measures"] = {k: v for k, v in m.items() if k not in ("curves", "curves_hz")}
        for name, fig, ok in goals.verdict(m):
            print(f"{'ok ' if ok else 'NO '} {name:32s} {fig}")
        sets = [("this set", chain)]
        if args.compare:
            sets.append(("earlier set", goals.Chain(args.render, args.compare)))
        plot_chain_comparison(sets, args.figures)
    print(json.dumps({k: v for k, v in report.items() if not isinstance(v, dict)}, indent=2))
    with open(os.path.join(args.figures, "measurements.json"), "w") as f:
        json.dump(report, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
