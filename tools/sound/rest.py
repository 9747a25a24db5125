"""The non-harmonic rest of a stepped sine through the whole chain: what aliasing leaves behind.

  /usr/bin/python3 tools/sound/rest.py --render <build>/tools/render/vant_render \
      [--bundle resources/sound/default.zbb] [--json out.json] [--spectra out.png]

A sine steps from -40 to 0 dBFS (STEP_SECONDS per level, one file, so the chain's state carries from
step to step as in playing) through the renderer with the reverb off (output limiter off), for the
default tone and the pushed tone (drive 1.0, input trim +12 dB), at 997 Hz and at 1 kHz. At 1 kHz
every alias of a harmonic folds back (off 24 kHz) onto another harmonic and hides there; at 997 Hz
it lands between them (48000 = 48 x 997 + 144, so the first folds sit 144 Hz from a harmonic) and
shows in the rest.

The rest (see `rest_db`): over the last second of each step, Blackman-Harris windowed, the energy from
20 Hz to 20 kHz outside windows of +-10 Hz around every harmonic of the test frequency, relative to
the energy in the window around the fundamental, in dBc. The window's leakage 10 Hz off a line is
below -92 dB, so a clean chain measures about -140 dBc (float rounding).
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import signal
from scipy.io import wavfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

RATE = 48000
LEVELS_DB = [-40.0, -30.0, -20.0, -12.0, -6.0, 0.0]
STEP_SECONDS = 1.5
ANALYSIS_SECONDS = 1.0
BAND_HZ = (20.0, 20000.0)
HARMONIC_WINDOW_HZ = 10.0
# Tone attributes over the default tone; the reverb is off in both.
TONES = {"default": {"driveOn": "1", "dist": "0.8", "inputTrimDb": "0", "reverbOn": "0"},
         "pushed": {"driveOn": "1", "dist": "1.0", "inputTrimDb": "12", "reverbOn": "0"}}
FREQS = [1000.0, 997.0]


def stepped_sine(freq, levels=LEVELS_DB, seconds=STEP_SECONDS):
    n = int(seconds * RATE)
    t = np.arange(n * len(levels)) / RATE
    amp = np.repeat(10.0 ** (np.asarray(levels) / 20.0), n)
    return (amp * np.sin(2 * np.pi * freq * t)).astype(np.float32)


def steps(y, count, seconds=STEP_SECONDS, analysis=ANALYSIS_SECONDS):
    """The analysed tail of each step."""
    n, m = int(seconds * RATE), int(analysis * RATE)
    return [y[(k + 1) * n - m:(k + 1) * n] for k in range(count)]


def spectrum(y):
    """Power spectrum (Blackman-Harris, one-sided) and its bin frequencies."""
    w = signal.windows.blackmanharris(len(y))
    p = np.abs(np.fft.rfft(y * w)) ** 2
    return np.fft.rfftfreq(len(y), 1.0 / RATE), p


def rest_db(y, freq, band=BAND_HZ, window_hz=HARMONIC_WINDOW_HZ):
    """Energy in band outside +-window_hz of every harmonic of freq, over the fundamental's, dBc."""
    f, p = spectrum(y)
    k = np.round(f / freq)
    near = (k >= 1) & (np.abs(f - k * freq) <= window_hz)
    fund = np.sum(p[np.abs(f - freq) <= window_hz])
    inband = (f >= band[0]) & (f <= band[1])
    rest = np.sum(p[inband & ~near])
    return float(10 * np.log10(max(rest, 1e-300) / max(fund, 1e-300)))


def tone_xml(path, attributes):
    with open(path, "w") as f:
        f.write("<Vantoro " + " ".join(f'{k}="{v}"' for k, v in attributes.items()) + "/>\n")


def render(exe, bundle, x, tone, env=None):
    """The left output of the renderer for x with the tone's attributes (env: the renderer's environment)."""
    with tempfile.TemporaryDirectory() as d:
        src, dst, xml = (os.path.join(d, n) for n in ("in.wav", "out.wav", "tone.xml"))
        wavfile.write(src, RATE, np.asarray(x, np.float32))
        tone_xml(xml, tone)
        subprocess.run([exe, src, dst, "--no-limiter", "--bundle", bundle, "--tone", xml],
                       check=True, capture_output=True, env=env)
        _, y = wavfile.read(dst)
    return (y[:, 0] if y.ndim > 1 else y).astype(np.float64)


def measure(exe, bundle, tones=TONES, freqs=FREQS, overrides=None):
    """{tone: {freq: [rest dBc per level]}}, and the outputs for the figure."""
    out, outputs = {}, {}
    for name, tone in tones.items():
        out[name] = {}
        for freq in freqs:
            y = render(exe, bundle, stepped_sine(freq), {**tone, **(overrides or {})})
            out[name][f"{freq:g}"] = [rest_db(s, freq) for s in steps(y, len(LEVELS_DB))]
            outputs[(name, freq)] = y
    return out, outputs


def plot(outputs, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    keys = [k for k in outputs if k[1] == 997.0]
    fig, ax = plt.subplots(len(keys), 1, figsize=(10, 3.2 * len(keys)), squeeze=False)
    for a, key in zip(ax[:, 0], keys):
        s = steps(outputs[key], len(LEVELS_DB))[-2]  # the -6 dBFS step
        f, p = spectrum(s)
        ref = np.max(p)
        a.semilogx(f[1:], 10 * np.log10(np.maximum(p[1:] / ref, 1e-20)), lw=0.6)
        a.set(title=f"{key[0]} tone, {key[1]:g} Hz at -6 dBFS in", xlabel="Hz", ylabel="dB re peak",
              xlim=(20, 24000), ylim=(-160, 5))
        a.grid(True, which="both", alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=80)
    plt.close(fig)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--render", required=True)
    ap.add_argument("--bundle", default="resources/sound/default.zbb")
    ap.add_argument("--json", default=None)
    ap.add_argument("--spectra", default=None)
    ap.add_argument("--set", action="append", default=[], metavar="NAME=VALUE",
                    help="a tone attribute over both tones, e.g. gateOn=0 (repeatable)")
    args = ap.parse_args()
    overrides = dict(a.split("=", 1) for a in args.set)
    m, outputs = measure(args.render, args.bundle, overrides=overrides)
    print("rest, dBc, at " + " ".join(f"{v:+.0f}" for v in LEVELS_DB) + " dBFS in")
    for name, by_freq in m.items():
        for freq, r in by_freq.items():
            print(f"  {name:8s} {freq:>5s} Hz: " + " ".join(f"{v:6.1f}" for v in r))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"levels_db": LEVELS_DB, "rest_dbc": m}, f, indent=1)
            f.write("\n")
    if args.spectra:
        plot(outputs, args.spectra)


if __name__ == "__main__":
    main()
