"""The engine's 4x bend (engine/ModelOversampling.h): its half-band coefficients and a model of it in numpy.

  /usr/bin/python3 tools/sound/halfband.py     # prints the coefficients, stop bands, delay and rests

Each half-band stage is a pair of allpass chains (polyphase IIR): H(z) = (A0(z^2) + z^-1 A1(z^2)) / 2,
every section (a + z^-2) / (1 + a z^-2), coefficients sorted and dealt to A0, A1 in turn. The
coefficients are those of an elliptic half-band filter of order 2n + 1 with its pass band up to 20 kHz
(design: the Jacobi theta series for the poles on the imaginary axis), so the stop band ripples evenly.
Chain rate to 2x: n = 4, stop band from 28 kHz at -65 dB; 2x to 4x: n = 2, from 76 kHz at -71 dB.
"""
import numpy as np
from scipy import signal

RATE = 48000
PASS_HZ = 20000.0


def coefficients(n, transition):
    """n allpass coefficients of an elliptic half-band filter whose pass band ends transition x fs
    below fs / 4 (and whose stop band starts as far above it), ascending."""
    order = 2 * n + 1
    k = np.tan(2 * np.pi * (0.25 - transition) / 2) ** 2  # selectivity of the pass edge
    kp = np.sqrt(1 - k * k)
    e = 0.5 * (1 - np.sqrt(kp)) / (1 + np.sqrt(kp))
    q = e + 2 * e ** 5 + 15 * e ** 9 + 150 * e ** 13  # the nome
    out = []
    for i in range(1, n + 1):
        num = sum((-1) ** m * q ** (m * (m + 1)) * np.sin((2 * m + 1) * np.pi * i / order) for m in range(12))
        den = 0.5 + sum((-1) ** m * q ** (m * m) * np.cos(2 * m * np.pi * i / order) for m in range(1, 12))
        w2 = (q ** 0.25 * num / den) ** 2
        x = np.sqrt((1 - w2 * k) * (1 - w2 / k)) / (1 + w2)
        out.append((1 - x) / (1 + x))
    return np.sort(np.array(out))


# The engine's two stages: 48 -> 96 kHz (pass to 20 kHz, images from 28 kHz) and 96 -> 192 kHz.
STAGES = [coefficients(4, 0.25 - PASS_HZ / (2 * RATE)), coefficients(2, 0.25 - PASS_HZ / (4 * RATE))]


def response(a, w):
    """Frequency response of one stage at w (radians per sample at its high rate)."""
    z2 = np.exp(-2j * w)
    branch = [np.ones_like(z2), np.ones_like(z2)]
    for i, c in enumerate(a):
        branch[i % 2] = branch[i % 2] * (c + z2) / (1 + c * z2)
    return 0.5 * (branch[0] + np.exp(-1j * w) * branch[1])


def _chain(x, a):
    for c in a:
        x = signal.lfilter([c, 1.0], [1.0, c], x)
    return x


def up2(x, a):
    y = np.empty(2 * len(x))
    y[0::2], y[1::2] = _chain(x, a[0::2]), _chain(x, a[1::2])
    return y


def down2(u, a):
    odd = np.concatenate([[0.0], u[1::2][:-1]])
    return 0.5 * (_chain(u[0::2], a[0::2]) + _chain(odd, a[1::2]))


def curve(x):
    """The bend's static curve: slope 1 to full scale, then smoothly towards 1.2."""
    a = np.abs(x)
    span = 0.2
    return np.where(a <= 1.0, x, np.sign(x) * (1.0 + span * np.tanh((a - 1.0) / span)))


def clamp_input(x):
    return np.clip(np.asarray(x, np.float64), -16.0, 16.0)


def to_double(x):
    """Chain rate to 2x (the first stage's interpolator)."""
    return up2(clamp_input(x), STAGES[0])


def to_chain(y):
    """2x back to the chain rate (the first stage's decimator)."""
    return down2(np.asarray(y, np.float64), STAGES[0])


def bend_2x(x):
    """The bend of a signal at 2x the chain rate, run at 4x (the second stage)."""
    return down2(curve(up2(np.asarray(x, np.float64), STAGES[1])), STAGES[1])


def engine_bend(x):
    """What the engine feeds a model at the chain rate for the chain-rate signal x (float64)."""
    return to_chain(bend_2x(to_double(x)))


def main():
    import rest
    for name, a, fs in (("48 -> 96 kHz", STAGES[0], 2 * RATE), ("96 -> 192 kHz", STAGES[1], 4 * RATE)):
        w = np.linspace(2 * np.pi * (1 - PASS_HZ / fs) / 2, np.pi, 4000)
        print(f"{name}: {', '.join(f'{c:.10f}' for c in a)}; stop band {20 * np.log10(np.abs(response(a, w)).max()):.1f} dB")
    imp = np.zeros(4096)
    imp[0] = 1.0
    h = engine_bend(imp * 0.5) / 0.5
    hz = [100.0, 1000.0, 5000.0, 10000.0, 20000.0]
    _, gain = signal.freqz(h, worN=hz, fs=RATE)
    _, delay = signal.group_delay((h, [1.0]), w=hz, fs=RATE)
    print("below the knee: gain dB " + " ".join(f"{20 * np.log10(abs(g)):+.4f}" for g in gain)
          + ", group delay (chain samples) " + " ".join(f"{d:.2f}" for d in delay) + f" at {hz} Hz")
    t = np.arange(int(1.5 * RATE)) / RATE
    for amp in (1.2, 2.0, 4.0):
        x = amp * np.sin(2 * np.pi * 997.0 * t)
        print(f"997 Hz at {amp} full scale: rest at the chain rate {rest.rest_db(curve(x)[-RATE:], 997.0):.1f} dBc, "
              f"at 4x {rest.rest_db(engine_bend(x)[-RATE:], 997.0):.1f} dBc")


if __name__ == "__main__":
    main()
