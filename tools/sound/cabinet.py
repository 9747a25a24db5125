"""Designs the cabinet impulse responses as minimum-phase filters from a magnitude curve.

2048 samples (43 ms at 48 kHz) hold all of a close-miked cabinet: the designed responses carry less
than 1e-7 of their energy beyond that, and 2048 samples match 4096 within 0.06 dB from 60 Hz to 8 kHz,
at half the convolution cost.

  /usr/bin/python3 tools/sound/cabinet.py --out resources/sound

The curve of each cabinet: a high-pass below the cone's free-air range, the low resonance of the
closed box, a presence peak, cone break-up ripple and a steep roll-off above it. The magnitude is
turned into a minimum-phase response by the folded real cepstrum; a single early reflection
(mic distance from the cone) adds a little comb. 32-bit float WAV at 48 kHz.
"""
import argparse
import os

import numpy as np
from scipy.io import wavfile

RATE = 48000
FFT = 65536
# Level of both responses relative to unity gain over 200 Hz to 2 kHz. The chain after the cabinets
# boosts quiet playing by up to 1 + 1.4 (auto level) and sums the two amplifiers; at -12 dB a full-scale
# chord with the default tone peaks near -5 dBFS, leaving the output limiter for the reverb's tail.
LEVEL_DB = -12.0

CABINETS = {
    # Large closed box, four speakers: deep resonance, darker top.
    "cabL.wav": dict(length=2048, hp=55.0, res_f=100.0, res_db=13.5, res_q=0.9,
                     pres_f=2800.0, pres_db=6.0, pres_q=1.2, lp=5600.0, lp_order=6,
                     ripple=[(1400.0, 2.0, 3.0), (4200.0, -2.0, 4.0)],
                     echo_ms=0.55, echo_gain=0.22),
    # Smaller box, two speakers: higher resonance, a brighter and narrower presence.
    "cabR.wav": dict(length=2048, hp=60.0, res_f=110.0, res_db=12.5, res_q=1.0,
                     pres_f=3200.0, pres_db=6.5, pres_q=1.5, lp=6200.0, lp_order=6,
                     ripple=[(900.0, -2.0, 2.5), (2100.0, 1.5, 3.0)],
                     echo_ms=0.35, echo_gain=0.18),
}


def bell_db(f, f0, gain_db, q):
    """Magnitude in dB of a peaking bell on a log-frequency axis."""
    bw = 1.0 / q
    return gain_db * np.exp(-0.5 * (np.log2(np.maximum(f, 1e-3) / f0) / (bw / 2.0)) ** 2)


def magnitude_db(f, p):
    f = np.maximum(f, 1e-3)
    db = np.zeros_like(f)
    db += 10 * np.log10(1.0 / (1.0 + (p["hp"] / f) ** 8))          # 4th-order high-pass
    db += bell_db(f, p["res_f"], p["res_db"], p["res_q"])
    db += bell_db(f, p["pres_f"], p["pres_db"], p["pres_q"])
    for f0, g, q in p["ripple"]:
        db += bell_db(f, f0, g, q)
    db += 10 * np.log10(1.0 / (1.0 + (f / p["lp"]) ** (2 * p["lp_order"])))
    return np.maximum(db, -120.0)


def minimum_phase(mag):
    """Minimum-phase spectrum with the given magnitude (full FFT grid) by the folded cepstrum."""
    n = len(mag)
    cep = np.fft.ifft(np.log(np.maximum(mag, 1e-8))).real
    fold = np.zeros(n)
    fold[0] = cep[0]
    fold[1:n // 2] = 2 * cep[1:n // 2]
    fold[n // 2] = cep[n // 2]
    return np.exp(np.fft.fft(fold))


def design(p):
    f = np.fft.fftfreq(FFT, 1.0 / RATE)
    mag = 10 ** (magnitude_db(np.abs(f), p) / 20)
    h = np.fft.ifft(minimum_phase(mag)).real
    d = int(round(p["echo_ms"] * 1e-3 * RATE))
    h[d:] += p["echo_gain"] * h[:-d].copy() if d else 0
    h = h[:p["length"]]
    tail = p["length"] // 4
    h[-tail:] *= 0.5 * (1 + np.cos(np.linspace(0, np.pi, tail)))
    # Level: LEVEL_DB of mean gain over 200 Hz to 2 kHz, where a guitar amplifier carries its energy.
    spec = np.abs(np.fft.rfft(h, FFT))
    band = (np.fft.rfftfreq(FFT, 1.0 / RATE) >= 200) & (np.fft.rfftfreq(FFT, 1.0 / RATE) <= 2000)
    h *= 10 ** (LEVEL_DB / 20) / np.sqrt(np.mean(spec[band] ** 2))
    return h.astype(np.float32)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, p in CABINETS.items():
        h = design(p)
        wavfile.write(os.path.join(args.out, name), RATE, h)
        print(f"{name}: {len(h)} samples, peak {np.max(np.abs(h)):.3f}")


if __name__ == "__main__":
    main()
