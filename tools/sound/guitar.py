"""Guitar-like test and training signals at 48 kHz, synthesised from plucked-string models.

Every generator takes a numpy Generator so that a fixed seed gives the same clip bit for bit.
Levels are linear full scale (1.0 = 0 dBFS).
"""
import numpy as np
from scipy import signal

RATE = 48000
# Open strings of a guitar in standard tuning, Hz (low E to high E).
OPEN_STRINGS = np.array([82.41, 110.0, 146.83, 196.0, 246.94, 329.63])
CHORD_SHAPES = [  # frets per string, -1 = not played
    [0, 2, 2, 1, 0, 0], [-1, 0, 2, 2, 2, 0], [3, 2, 0, 0, 0, 3], [-1, 3, 2, 0, 1, 0],
    [0, 2, 2, 0, 0, 0], [-1, 0, 2, 2, 1, 0], [1, 3, 3, 2, 1, 1], [-1, -1, 0, 2, 3, 2],
    [0, 2, 2, -1, -1, -1], [5, 7, 7, -1, -1, -1], [3, 5, 5, -1, -1, -1], [-1, 5, 7, 7, -1, -1],
]


def pluck(rng, freq, seconds, brightness=0.7, decay_s=2.0, mute=False, pick_pos=None):
    """One plucked string: Karplus-Strong loop excited by a shaped noise burst (the pick)."""
    n = int(seconds * RATE)
    period = RATE / freq
    delay = max(int(round(period)), 2)
    # Loop gain per period so that the string falls by 60 dB in decay_s.
    loop_gain = 10.0 ** (-3.0 * period / (decay_s * RATE))
    damping = 0.5 if not mute else 0.5 + 0.35 * rng.uniform(0.5, 1.0)
    burst = rng.standard_normal(delay)
    # Pick attack: brighter picks keep more high content; the pick position cuts a comb.
    b, a = signal.butter(1, min(0.2 + 0.75 * brightness, 0.95))
    burst = signal.lfilter(b, a, burst)
    pos = pick_pos if pick_pos is not None else rng.uniform(0.08, 0.3)
    shift = max(1, int(pos * delay))
    burst = burst - np.roll(burst, shift)
    excitation = np.zeros(n)
    excitation[:delay] = burst[: min(delay, n)]
    # y[n] = x[n] + g * ((1 - d) y[n-D] + d y[n-D-1]): a one-zero low-pass inside the loop.
    den = np.zeros(delay + 2)
    den[0] = 1.0
    den[delay] = -loop_gain * (1.0 - damping)
    den[delay + 1] = -loop_gain * damping
    y = signal.lfilter([1.0], den, excitation)
    if mute:
        # Palm mute: the hand adds fast damping on top of the loop's.
        y *= np.exp(-np.arange(n) / (RATE * rng.uniform(0.05, 0.15)))
    # Release at the end of the note, 10 ms.
    fade = min(n, int(0.01 * RATE))
    y[n - fade:] *= np.linspace(1.0, 0.0, fade)
    peak = np.max(np.abs(y)) or 1.0
    return y / peak


def pickup(x):
    """Magnetic pickup into a cable: a broad resonance near 4 kHz, then a gentle roll-off."""
    b, a = signal.iirpeak(4000.0, 1.2, fs=RATE)
    y = x + 0.6 * signal.lfilter(b, a, x)
    b, a = signal.butter(2, 7000.0, fs=RATE)
    return signal.lfilter(b, a, y)


def chord(rng, seconds, mute=False):
    shape = CHORD_SHAPES[rng.integers(len(CHORD_SHAPES))]
    n = int(seconds * RATE)
    out = np.zeros(n)
    strum = rng.uniform(0.004, 0.03) * (1 if rng.random() < 0.6 else -1)
    order = range(6) if strum > 0 else range(5, -1, -1)
    for k, s in enumerate(order):
        fret = shape[s]
        if fret < 0:
            continue
        freq = OPEN_STRINGS[s] * 2.0 ** (fret / 12.0)
        start = int(abs(strum) * k * RATE)
        if start >= n:
            continue
        note = pluck(rng, freq, (n - start) / RATE, rng.uniform(0.3, 1.0),
                     rng.uniform(1.0, 4.0), mute)
        out[start:] += note * rng.uniform(0.6, 1.0)
    return out


def single_notes(rng, seconds):
    n = int(seconds * RATE)
    out = np.zeros(n)
    t = 0
    while t < n:
        length = int(rng.uniform(0.08, 0.6) * RATE)
        s = rng.integers(6)
        freq = OPEN_STRINGS[s] * 2.0 ** (rng.integers(0, 15) / 12.0)
        mute = rng.random() < 0.25
        note = pluck(rng, freq, min(length * 2, n - t) / RATE, rng.uniform(0.3, 1.0),
                     rng.uniform(0.5, 3.0), mute)
        out[t:t + len(note)] += note * rng.uniform(0.4, 1.0)
        t += length
    return out


def sweep(rng, seconds):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    f0, f1 = rng.uniform(40, 200), rng.uniform(2000, 12000)
    x = signal.chirp(t, f0, seconds, f1, method="logarithmic")
    env = np.interp(t, [0, seconds * 0.5, seconds], rng.uniform(0.1, 1.0, 3))
    return x * env


def clip(rng, seconds=2.0):
    """One clip of mixed guitar playing with a random peak level from -40 to 0 dBFS."""
    kind = rng.random()
    if kind < 0.4:
        x = chord(rng, seconds, mute=False)
    elif kind < 0.55:
        x = chord(rng, seconds, mute=True)
    elif kind < 0.85:
        x = single_notes(rng, seconds)
    elif kind < 0.95:
        x = sweep(rng, seconds)
    else:
        x = np.zeros(int(seconds * RATE))
    x = pickup(x)
    if rng.random() < 0.3:
        # Silence inside the clip: a stop, then playing again.
        a = rng.integers(len(x))
        b = min(len(x), a + int(rng.uniform(0.1, 0.6) * RATE))
        x[a:b] *= 0.0
    peak = np.max(np.abs(x))
    if peak > 0:
        x *= 10.0 ** (rng.uniform(-40.0, 0.0) / 20.0) / peak
    x += rng.standard_normal(len(x)) * 10.0 ** (-90.0 / 20.0)  # a floor of hiss, -90 dBFS
    return x.astype(np.float32)


def strummed_chord(seconds=3.0, seed=7):
    """The fixed E major chord used for spectrograms and level checks, peak 1.0."""
    rng = np.random.default_rng(seed)
    n = int(seconds * RATE)
    out = np.zeros(n)
    for k, s in enumerate(range(6)):
        freq = OPEN_STRINGS[s] * 2.0 ** (CHORD_SHAPES[0][s] / 12.0)
        start = int(0.012 * k * RATE)
        out[start:] += pluck(rng, freq, (n - start) / RATE, 0.8, 3.0, False, 0.15)
    out = pickup(out)
    return (out / np.max(np.abs(out))).astype(np.float32)
