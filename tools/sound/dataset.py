"""Training and held-out clips for each model: guitar-like input and the reference circuit's
output. Train and held-out sets come from different seeds, so no clip is shared."""
import numpy as np
import circuits
import guitar

TRAIN_SEED = {"drive": 101, "ampL": 202, "ampR": 303}
# Extra sine sweeps for training only: the sweep is the hardest input for the drive model.
SWEEP_SEED = {"drive": 5101, "ampL": 5202, "ampR": 5303}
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


HEADROOM_CEILING = 1.2


def headroom(x):
    """The engine's bend in front of every model: slope 1 at full scale, then smoothly towards 1.2."""
    a = np.abs(x)
    span = HEADROOM_CEILING - 1.0
    return np.where(a <= 1.0, x, np.sign(x) * (1.0 + span * np.tanh((a - 1.0) / span))).astype(np.float32)


def amp_input(rng, seconds):
    """What the amplifier sees: the raw guitar, or the guitar after the drive pedal."""
    x = guitar.clip(rng, seconds)
    if rng.random() < 0.5:
        knob = rng.uniform(0.24, 1.0)
        x = headroom(circuits.drive_pedal(x, knob) * rng.uniform(0.5, 1.5))
    return x.astype(np.float32)


# Pushed playing: a share of the clips is raised to a peak of 0..+9.5 dBFS (1 to 3 full scale) and bent as
# the engine bends every model input past full scale (towards 1.2, engine/VantEngineSounds.cpp), so the
# models stay sane over everything the input trim and level can feed them.
LOUD_SHARE = 0.3
LOUD_PEAK_DB = (0.0, 9.5)


def pushed(rng, x):
    """Raised clips go through the engine's bend, so the models learn the flattened peaks they are fed."""
    if rng.random() >= LOUD_SHARE:
        return x
    peak = max(float(np.max(np.abs(x))), 1e-9)
    return headroom(x * (10.0 ** (rng.uniform(*LOUD_PEAK_DB) / 20.0) / peak))


def make(model, clips, seconds, seed):
    """Returns inputs [N, T, C] and targets [N, T] as float32 arrays."""
    rng = np.random.default_rng(seed)
    n = int(seconds * guitar.RATE)
    xs, ys = [], []
    for _ in range(clips):
        if model == "drive":
            x = pushed(rng, guitar.clip(rng, seconds))
            k = knob_track(rng, n)
            y = circuits.drive_pedal(x, k)
            xs.append(np.stack([x, k], 1))
        else:
            x = pushed(rng, amp_input(rng, seconds))
            y = circuits.amplifier(x, model)
            xs.append(x[:, None])
        ys.append(y)
    return np.stack(xs).astype(np.float32), np.stack(ys).astype(np.float32)


def tone_ramp(rng, seconds):
    """A steady tone (50 Hz..2.5 kHz) whose level glides between two values in -30..+9.5 dBFS: what a held
    note and the level measurements ask of an amplifier, over the whole pushed range."""
    t = np.arange(int(seconds * guitar.RATE)) / guitar.RATE
    freq = np.exp(rng.uniform(np.log(50.0), np.log(2500.0)))
    level_db = np.linspace(*rng.uniform(-30.0, LOUD_PEAK_DB[1], 2), len(t))
    return headroom(10.0 ** (level_db / 20.0) * np.sin(2 * np.pi * freq * t + rng.uniform(0, 2 * np.pi)))


def make_sweeps(model, clips, seconds, seed):
    """Training-only sweep clips at -20..0 dBFS peak, half of them loud (-6..0 dBFS), some pushed past full
    scale, with the same knob tracks as make(); for the amplifiers every other clip is a tone_ramp instead.
    Returns the same shapes."""
    rng = np.random.default_rng(seed)
    n = int(seconds * guitar.RATE)
    xs, ys = [], []
    for k in range(clips):
        if model != "drive" and k % 2 == 1:
            xs.append(tone_ramp(rng, seconds)[:, None])
            ys.append(circuits.amplifier(xs[-1][:, 0], model))
            continue
        x = guitar.pickup(guitar.sweep(rng, seconds)) if rng.random() < 0.5 else guitar.sweep(rng, seconds)
        top = rng.uniform(-6.0, 0.0) if k % 2 == 0 else rng.uniform(-20.0, 0.0)
        x = pushed(rng, (x * 10.0 ** (top / 20.0) / max(np.max(np.abs(x)), 1e-9)).astype(np.float32))
        if model == "drive":
            kn = knob_track(rng, n)
            # The low-gain half of the knob is where the held-out sweep misses most.
            if rng.random() < 0.5:
                kn = np.full(n, rng.uniform(0.24, 0.5), np.float32)
            xs.append(np.stack([x, kn], 1))
            ys.append(circuits.drive_pedal(x, kn))
        else:
            xs.append(x[:, None])
            ys.append(circuits.amplifier(x, model))
    return np.stack(xs).astype(np.float32), np.stack(ys).astype(np.float32)
