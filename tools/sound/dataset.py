"""Training and held-out clips for each model: guitar-like input and the reference circuit's
output. Train and held-out sets come from different seeds, so no clip is shared."""
import numpy as np
import circuits
import guitar
import halfband
import zbm

TRAIN_SEED = {"drive": 101, "ampL": 202, "ampR": 303}
# Extra sine sweeps for training only: the sweep is the hardest input for the drive model.
SWEEP_SEED = {"drive": 5101, "ampL": 5202, "ampR": 5303}
LOW_SEED = {"drive": 6101, "ampL": 6202, "ampR": 6303}
HELDOUT_SEED = {"drive": 1101, "ampL": 1202, "ampR": 1303}


def knob_track(rng, n):
    """Drive knob for one clip: mostly constant, sometimes a slow turn; 0.24..1 like the engine."""
    r = rng.random()
    if r < 0.15:
        return np.full(n, 0.24, np.float32)
    if r < 0.3:
        return np.full(n, 1.0, np.float32)
    if r < 0.55:
        return np.full(n, rng.uniform(0.24, 1.0), np.float32)
    if r < 0.8:
        # The top of the knob, where the taper brings most of the gain.
        return np.full(n, rng.uniform(0.75, 1.0), np.float32)
    a, b = rng.uniform(0.24, 1.0, 2)
    return np.linspace(a, b, n).astype(np.float32)


def front(x, rate):
    """What the engine feeds a model at rate for the chain-rate (48 kHz) signal x: at 48 kHz the bend run at
    4x; at 96 kHz (a model run at twice the chain rate) the chain-rate signal raised to 2x and bent
    there at 4x the chain rate (tools/sound/halfband.py, engine/ModelOversampling.h)."""
    if rate == guitar.RATE:
        return halfband.engine_bend(x).astype(np.float32)
    return halfband.bend_2x(halfband.to_double(x)).astype(np.float32)


def back(y, rate):
    """A model's output at rate brought back to the chain rate as the engine does."""
    return np.asarray(y, np.float32) if rate == guitar.RATE else halfband.to_chain(y).astype(np.float32)


def at_rate(track, rate):
    """A chain-rate control track (the knob) held for each sample at rate."""
    return np.repeat(np.asarray(track, np.float32), rate // guitar.RATE)


def drive_out(x, knob, rate):
    """The drive circuit's output at the chain rate for the chain-rate x (the amplifiers' input)."""
    return back(circuits.drive_pedal(front(x, rate), at_rate(np.broadcast_to(knob, x.shape), rate), rate), rate)


def amp_input(rng, seconds, rate):
    """What the amplifier sees, at the chain rate: the raw guitar, or the guitar after the drive pedal."""
    x = guitar.clip(rng, seconds)
    if rng.random() < 0.5:
        knob = rng.uniform(0.24, 1.0)
        x = drive_out(x, knob, rate) * rng.uniform(0.5, 1.5)
    return x.astype(np.float32)


# Pushed playing: a share of the clips is raised to a peak of 0..+9.5 dBFS (1 to 3 full scale); every model
# input goes through the engine's bend (towards 1.2 past full scale, engine/ModelOversampling.h), so the
# models learn the flattened peaks they are fed over everything the input trim and level can feed them.
LOUD_SHARE = 0.3
LOUD_PEAK_DB = (0.0, 9.5)


def pushed(rng, x):
    """A share of the clips raised past full scale."""
    if rng.random() >= LOUD_SHARE:
        return x
    peak = max(float(np.max(np.abs(x))), 1e-9)
    return x * (10.0 ** (rng.uniform(*LOUD_PEAK_DB) / 20.0) / peak)


def make(model, clips, seconds, seed, rate=guitar.RATE):
    """Returns inputs [N, T, C] and targets [N, T] at rate as float32 arrays."""
    rng = np.random.default_rng(seed)
    n = int(seconds * guitar.RATE)
    xs, ys = [], []
    for _ in range(clips):
        if model == "drive":
            x = front(pushed(rng, guitar.clip(rng, seconds)), rate)
            k = at_rate(knob_track(rng, n), rate)
            y = circuits.drive_pedal(x, k, rate)
            xs.append(np.stack([x, k], 1))
        else:
            x = front(pushed(rng, amp_input(rng, seconds, rate)), rate)
            y = circuits.amplifier(x, model, rate)
            xs.append(x[:, None])
        ys.append(y)
    return np.stack(xs).astype(np.float32), np.stack(ys).astype(np.float32)


# Steady tones reach down to 20 Hz: below the guitar's lowest string (and the sweeps' starts) the
# amplifier models had seen nothing, and the left one answered a 25 Hz tone with a click every cycle.
TONE_HZ = (20.0, 2500.0)
TONE_TOP_DB = 12.0


def tone_ramp(rng, seconds):
    """A steady tone (20 Hz..2.5 kHz) whose level glides between two values in -30..+12 dBFS: what a held
    note and the level measurements ask of a model, over the whole pushed range."""
    t = np.arange(int(seconds * guitar.RATE)) / guitar.RATE
    freq = np.exp(rng.uniform(*np.log(TONE_HZ)))
    level_db = np.linspace(*rng.uniform(-30.0, TONE_TOP_DB, 2), len(t))
    return 10.0 ** (level_db / 20.0) * np.sin(2 * np.pi * freq * t + rng.uniform(0, 2 * np.pi))


def driven_tone(rng, seconds, rate):
    """A tone ramp through the drive circuit at a random knob (mostly high), raised or lowered: the held,
    nearly square notes a pushed drive hands the amplifiers."""
    knob = rng.uniform(0.6, 1.0) if rng.random() < 0.7 else rng.uniform(0.24, 0.6)
    return drive_out(tone_ramp(rng, seconds), knob, rate) * rng.uniform(0.5, 1.5)


def make_sweeps(model, clips, seconds, seed, rate=guitar.RATE):
    """Training-only sweep clips at -20..0 dBFS peak, half of them loud (-6..0 dBFS), some pushed past full
    scale, with the same knob tracks as make(); every other clip is a tone ramp instead (for the
    amplifiers half of those through the drive circuit). Returns the same shapes."""
    rng = np.random.default_rng(seed)
    n = int(seconds * guitar.RATE)
    xs, ys = [], []
    for k in range(clips):
        if k % 2 == 1:
            if model == "drive":
                x, kn = front(tone_ramp(rng, seconds), rate), at_rate(knob_track(rng, n), rate)
                xs.append(np.stack([x, kn], 1))
                ys.append(circuits.drive_pedal(x, kn, rate))
            else:
                x = front(driven_tone(rng, seconds, rate) if rng.random() < 0.5 else tone_ramp(rng, seconds), rate)
                xs.append(x[:, None])
                ys.append(circuits.amplifier(x, model, rate))
            continue
        x = guitar.pickup(guitar.sweep(rng, seconds)) if rng.random() < 0.5 else guitar.sweep(rng, seconds)
        top = rng.uniform(-6.0, 0.0) if k % 2 == 0 else rng.uniform(-20.0, 0.0)
        x = front(pushed(rng, x * 10.0 ** (top / 20.0) / max(np.max(np.abs(x)), 1e-9)), rate)
        if model == "drive":
            kn = knob_track(rng, n)
            # The low-gain half of the knob is where the held-out sweep misses most.
            if rng.random() < 0.5:
                kn = np.full(n, rng.uniform(0.24, 0.5), np.float32)
            kn = at_rate(kn, rate)
            xs.append(np.stack([x, kn], 1))
            ys.append(circuits.drive_pedal(x, kn, rate))
        else:
            xs.append(x[:, None])
            ys.append(circuits.amplifier(x, model, rate))
    return np.stack(xs).astype(np.float32), np.stack(ys).astype(np.float32)


# Sub-bass tones, training only: a 25 Hz tone made the left amplifier's model flip its state sharply just
# after every zero crossing (a broadband burst at -62 dB above 2 kHz once per cycle), and the drive's model
# at the top of its knob do the same, a place the guitar clips and the few tone ramps that low hardly ask
# about.
LOW_HZ = (20.0, 60.0)
LOW_DB = (-40.0, 0.0)


def low_tone(rng, seconds, note_share=0.5):
    """A steady sub-bass tone or a slow sweep across 20..60 Hz, its peak gliding between two levels in
    -40..0 dBFS; note_share of them with a plucked note (-30..-6 dBFS) on top, as a bass string under a
    chord."""
    n = int(seconds * guitar.RATE)
    t = np.arange(n) / guitar.RATE
    if rng.random() < 0.5:
        freq = np.full(n, np.exp(rng.uniform(*np.log(LOW_HZ))))
    else:
        freq = np.exp(np.linspace(*rng.uniform(*np.log(LOW_HZ), 2), n))
    phase = 2 * np.pi * np.cumsum(freq) / guitar.RATE + rng.uniform(0, 2 * np.pi)
    x = 10.0 ** (np.linspace(*rng.uniform(*LOW_DB, 2), n) / 20.0) * np.sin(phase)
    if rng.random() < note_share:
        note = guitar.pluck(rng, rng.choice(guitar.OPEN_STRINGS) * 2.0 ** (rng.integers(0, 13) / 12), seconds)
        start = rng.integers(0, n // 2)
        x[start:] += 10.0 ** (rng.uniform(-30.0, -6.0) / 20.0) * note[:n - start]
    return x


def make_lows(model, clips, seconds, seed, rate=guitar.RATE, note_share=0.5):
    """Training-only sub-bass clips (low_tone): for the drive with make()'s knob tracks, and a share of them
    pushed past full scale as the input trim pushes them; for an amplifier a third of them through the drive
    circuit at a random knob as the chain hands them on. Returns the same shapes as make()."""
    rng = np.random.default_rng(seed)
    n = int(seconds * guitar.RATE)
    xs, ys = [], []
    for _ in range(clips):
        x = low_tone(rng, seconds, note_share)
        if model == "drive":
            x, k = front(pushed(rng, x), rate), at_rate(knob_track(rng, n), rate)
            xs.append(np.stack([x, k], 1))
            ys.append(circuits.drive_pedal(x, k, rate))
            continue
        if rng.random() < 1.0 / 3.0:
            x = drive_out(x, rng.uniform(0.24, 1.0), rate)
        x = front(x, rate)
        xs.append(x[:, None])
        ys.append(circuits.amplifier(x, model, rate))
    return np.stack(xs).astype(np.float32), np.stack(ys).astype(np.float32)


MODEL_RATE = 2 * guitar.RATE  # the rate of the engine's doubled models (tones with a lot of gain)


def run_as_engine(model, x, knob=None, doubled=False):
    """A ZBM1 model (zbm.read_zbm) on chain-rate clips x [B, N] as the engine runs it (with its
    activations): the input bent at 4x and back at the chain rate, the model stepped once per sample;
    or, doubled, the input up to twice the chain rate and bent there, each of the model's two states on
    every other sample, and the output back down. knob: None, or the drive's knob value for every
    sample."""
    x = np.atleast_2d(x)
    if not doubled:
        xb = np.stack([front(v, guitar.RATE) for v in x])
        cond = None if knob is None else np.full(xb.shape + (1,), knob, np.float32)
        return zbm.run_reference(model, xb, cond)
    x2 = np.stack([front(v, MODEL_RATE) for v in x])
    y2 = np.empty_like(x2)
    for phase in (0, 1):
        part = x2[:, phase::2]
        cond = None if knob is None else np.full(part.shape + (1,), knob, np.float32)
        y2[:, phase::2] = zbm.run_reference(model, part, cond)
    return np.stack([back(v, MODEL_RATE) for v in y2])
