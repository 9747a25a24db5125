"""Reference circuits of the drive pedal and the two amplifier voicings.

Each circuit runs at 768 kHz (16x a 48 kHz model, 8x a 96 kHz one) between two sharp polyphase
filters (flat to 20 kHz, -100 dB from 24 kHz at 48 kHz; 40 and 48 kHz at 96 kHz), so the targets carry
no aliasing: at 4x of 48 kHz the drive's diode clip and the amplifiers' second stage folded their
harmonics back into the band at -45..-55 dBc for a pushed 997 Hz tone, and the models learnt those
folds with the rest. The nonlinear parts are solved numerically:
the diode pair of the drive by Newton's method per sample (vectorised), the grid-current bias
shift of the tube stages by fixed-point iteration over the whole clip.
"""
import numpy as np
from scipy import signal

RATE = 48000
OS_RATE = 768000


def _resampler(rate):
    """Interpolation and decimation filter between rate and OS_RATE: Kaiser (beta 10, about -100 dB),
    cut-off at 22/24 of rate's Nyquist frequency, so the band below 20/24 of it passes within 0.001 dB
    and nothing from its Nyquist frequency up comes back into it."""
    factor = OS_RATE // rate
    return factor, signal.firwin(80 * factor + 1, rate * 22.0 / 48.0, window=("kaiser", 10.0), fs=OS_RATE)


RESAMPLERS = {r: _resampler(r) for r in (48000, 96000)}


def up(x, rate=RATE):
    factor, h = RESAMPLERS[rate]
    return signal.resample_poly(np.asarray(x, np.float64), factor, 1, window=h)


def down(y, rate=RATE):
    factor, h = RESAMPLERS[rate]
    return signal.resample_poly(y, 1, factor, window=h)


def one_pole(kind, fc, fs=OS_RATE):
    return signal.butter(1, fc, btype=kind, fs=fs)


def rbj_peak(f0, gain_db, q, fs=OS_RATE):
    a = 10.0 ** (gain_db / 40.0)
    w = 2 * np.pi * f0 / fs
    alpha = np.sin(w) / (2 * q)
    b = [1 + alpha * a, -2 * np.cos(w), 1 - alpha * a]
    d = [1 + alpha / a, -2 * np.cos(w), 1 - alpha / a]
    return np.array(b) / d[0], np.array(d) / d[0]


def rbj_shelf(kind, f0, gain_db, fs=OS_RATE):
    a = 10.0 ** (gain_db / 40.0)
    w = 2 * np.pi * f0 / fs
    cw, alpha = np.cos(w), np.sin(w) / 2 * np.sqrt(2)
    s = 1 if kind == "low" else -1
    b = [a * ((a + 1) - s * (a - 1) * cw + 2 * np.sqrt(a) * alpha),
         s * 2 * a * ((a - 1) - s * (a + 1) * cw),
         a * ((a + 1) - s * (a - 1) * cw - 2 * np.sqrt(a) * alpha)]
    d = [(a + 1) + s * (a - 1) * cw + 2 * np.sqrt(a) * alpha,
         -s * 2 * ((a - 1) + s * (a + 1) * cw),
         (a + 1) + s * (a - 1) * cw - 2 * np.sqrt(a) * alpha]
    return np.array(b) / d[0], np.array(d) / d[0]


def filt(ba, x):
    return signal.lfilter(ba[0], ba[1], x)


# ---------------------------------------------------------------------------------------------
# Drive pedal: op-amp gain stage with a diode pair in its feedback path.

DIODE_VT = 0.06      # effective thermal voltage of the diode pair, full-scale units
DIODE_IS = 0.006     # saturation term relative to the feedback resistor


def drive_gain(knob):
    """Feedback-branch gain for the knob value 0.24..1: 0.1 to 40 (+52 dB), rising evenly in dB over
    the lower knob and steeply over the top. The default 0.8 (0.84) adds only a little grit to soft
    playing and keeps the attack of a picked note; 0.5 gives 0.19, 0.9 gives 3.4, 0.95 gives 9.6."""
    u = np.clip((knob - 0.24) / 0.76, 0.0, 1.0)
    return 0.1 * 400.0 ** (0.3 * u + 0.7 * u ** 5.4)


def diode_feedback(v):
    """Solves w + Is sinh(w / Vt) = v for w (the voltage across the feedback network)."""
    w = np.clip(v, -0.6, 0.6)
    w = np.where(np.abs(v) < np.abs(w), v, w)
    for _ in range(40):
        s = DIODE_IS * np.sinh(w / DIODE_VT)
        f = w + s - v
        fp = 1.0 + DIODE_IS * np.cosh(w / DIODE_VT) / DIODE_VT
        step = f / fp
        w = w - np.clip(step, -0.05, 0.05)
        if np.max(np.abs(step)) < 1e-10:
            break
    return w


def drive_pedal(x, knob, rate=RATE):
    """x at rate (the model's), knob a scalar or a per-sample array at that rate; returns output at it."""
    xo = up(x, rate)
    g = drive_gain(np.asarray(knob, dtype=np.float64))
    if g.ndim:
        g = up(g, rate)
    xo = filt(one_pole("highpass", 20.0), xo)                 # input coupling
    branch = filt(one_pole("highpass", 250.0), xo)            # gain leg: 4.7k into 0.135u
    branch = filt(one_pole("lowpass", 6000.0), branch)        # feedback capacitor
    w = diode_feedback(branch * g)
    y = xo + w                                                # the clean path passes unclipped
    y = filt(one_pole("lowpass", 6000.0), y)                  # tone control a little past noon
    y = filt(one_pole("highpass", 15.0), y)                   # output coupling
    return down(y, rate).astype(np.float32)


# ---------------------------------------------------------------------------------------------
# Amplifier: two triode stages with grid-conduction asymmetry and bias shift, a tone stack
# between them, a sagging supply, and an output network. Each stage inverts; the output inverts
# once more, so the whole amplifier inverts polarity.

class Voicing:
    def __init__(self, name, g1, g2, out_gain, pos1, neg1, pos2, neg2, bias_k, bias_ms,
                 stack, out_lp, sag_k, sag_ms):
        self.name, self.g1, self.g2, self.out_gain = name, g1, g2, out_gain
        self.pos1, self.neg1, self.pos2, self.neg2 = pos1, neg1, pos2, neg2
        self.bias_k, self.bias_ms, self.stack, self.out_lp = bias_k, bias_ms, stack, out_lp
        self.sag_k, self.sag_ms = sag_k, sag_ms


def triode(u, pos, neg):
    """Transfer of one stage's grid swing: grid conduction clips the positive swing early
    (pos), cut-off rounds the negative swing later (neg). Slope 1 at rest."""
    return np.where(u >= 0, pos * np.tanh(u / pos), neg * np.tanh(u / neg))


def tube_stage(u, pos, neg, bias_k, bias_ms, iterations=4):
    """One stage with bias shift: grid current charges the coupling capacitor, which moves
    the operating point negative and lets the stage sag after loud attacks."""
    a = np.exp(-1.0 / (bias_ms * 1e-3 * OS_RATE))
    bias = np.zeros_like(u)
    for _ in range(iterations):
        grid = u + bias
        current = np.maximum(grid, 0.0) ** 1.5
        bias = -bias_k * signal.lfilter([1 - a], [1, -a], current)
    grid = u + bias
    return triode(grid, pos, neg)


def supply_sag(v, sag_k, sag_ms):
    """The power supply's sag: the output swing divided by 1 + k times the stage's current (|v| through
    a one-pole of sag_ms). A held note settles within about three sag_ms, so from a -24 dBFS input
    each 6 dB more gives at most about 3 dB more output, while the first milliseconds of a picked
    attack pass before the supply drops (the crest factor stays). 10 ms rather than a slower supply:
    the models learn it within the few thousand samples a training window holds."""
    a = np.exp(-1.0 / (sag_ms * 1e-3 * OS_RATE))
    return v / (1.0 + sag_k * signal.lfilter([1 - a], [1, -a], np.abs(v)))


VOICINGS = {
    # Left: the fuller voicing, scooped mids, more second-stage gain.
    # The sag's make-up (out_gain) puts each voicing at the engine's low-drive blend level from a
    # -24 to a -6 dBFS chord (within 3 dB).
    "ampL": Voicing("ampL", g1=1.6, g2=2.6, out_gain=0.70 * 1.58, pos1=0.9, neg1=2.0,
                    pos2=0.75, neg2=1.4, bias_k=0.35, bias_ms=25.0, sag_k=5.0, sag_ms=10.0,
                    stack=[("hp", 70.0), ("low", 120.0, 2.0), ("peak", 550.0, -5.0, 0.7),
                           ("high", 2800.0, 3.0)], out_lp=7500.0),
    # Right: the tighter voicing, mid push, less low end, a little less gain.
    "ampR": Voicing("ampR", g1=1.4, g2=2.4, out_gain=0.56 * 1.85, pos1=1.0, neg1=2.2,
                    pos2=0.8, neg2=1.5, bias_k=0.25, bias_ms=18.0, sag_k=5.0, sag_ms=10.0,
                    stack=[("hp", 60.0), ("peak", 900.0, 3.5, 0.9), ("high", 3500.0, 1.5)],
                    out_lp=6500.0),
}


def tone_stack(v, stack):
    for st in stack:
        if st[0] == "hp":
            v = filt(one_pole("highpass", st[1]), v)
        elif st[0] == "peak":
            v = filt(rbj_peak(st[1], st[2], st[3]), v)
        else:
            v = filt(rbj_shelf(st[0], st[1], st[2]), v)
    return v


def amplifier(x, voicing, rate=RATE):
    v = VOICINGS[voicing] if isinstance(voicing, str) else voicing
    xo = up(x, rate)
    xo = filt(one_pole("highpass", 30.0), xo)
    s1 = -tube_stage(v.g1 * xo, v.pos1, v.neg1, v.bias_k * 0.5, v.bias_ms)
    s1 = tone_stack(s1, v.stack)
    s2 = -tube_stage(v.g2 * s1, v.pos2, v.neg2, v.bias_k, v.bias_ms)
    y = -v.out_gain * supply_sag(s2, v.sag_k, v.sag_ms)
    y = filt(signal.butter(2, v.out_lp, fs=OS_RATE), y)
    y = filt(one_pole("highpass", 40.0), y)
    return down(y, rate).astype(np.float32)
