"""Trains one single-layer LSTM against its reference circuit and writes it as a ZBM1 file.

  /usr/bin/python3 tools/sound/train.py drive --hidden 24 --minutes 6 --out resources/sound/drive.zbm

Output = input + dense(h): the network learns the difference from the dry sample, exactly as the
engine runs it. Training uses PyTorch's LSTM; the written file is then checked with the engine's
own Pade activations in float32, and both error-to-signal ratios go into the results file.
"""
import argparse
import hashlib
import json
import os
import sys
import time

import numpy as np
import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dataset  # noqa: E402
import zbm  # noqa: E402


# Fixed affine maps in front of the LSTM: the audio is scaled up (guitar peaks sit around -12 dBFS)
# and the knob (0.24..1) centred on 0. Both are linear, so export folds them into W_ih and b_ih and
# the file keeps the engine's exact form.
AUDIO_SCALE = 4.0
KNOB_CENTRE, KNOB_SCALE = 0.62, 2.5


class Net(torch.nn.Module):
    def __init__(self, inputs, hidden):
        super().__init__()
        self.lstm = torch.nn.LSTM(inputs, hidden, batch_first=True)
        self.dense = torch.nn.Linear(hidden, 1)
        torch.nn.init.zeros_(self.dense.weight)
        torch.nn.init.zeros_(self.dense.bias)
        scale = [AUDIO_SCALE] + [KNOB_SCALE] * (inputs - 1)
        offset = [0.0] + [-KNOB_CENTRE * KNOB_SCALE] * (inputs - 1)
        self.register_buffer("in_scale", torch.tensor(scale))
        self.register_buffer("in_offset", torch.tensor(offset))

    def forward(self, x, state=None):
        h, state = self.lstm(x * self.in_scale + self.in_offset, state)
        return x[..., 0] + self.dense(h)[..., 0], state


def chain_esr(pred, target, rate):
    """The ratio at the chain rate, after the engine's way back from the model's rate."""
    return esr(np.stack([dataset.back(p, rate) for p in pred]), np.stack([dataset.back(t, rate) for t in target]))


def esr(pred, target):
    """Aggregate error-to-signal ratio over every clip."""
    return float(np.sum((pred - target) ** 2) / max(np.sum(target ** 2), 1e-20))


def clip_esr(pred, target):
    """Per-clip ratios for clips with signal above -60 dBFS RMS."""
    out = []
    for p, t in zip(pred, target):
        if np.mean(t ** 2) > 1e-6:
            out.append(float(np.sum((p - t) ** 2) / np.sum(t ** 2)))
    return out


def predict(net, x):
    with torch.no_grad():
        y, _ = net(torch.from_numpy(x))
    return y.numpy()


def phases(x, rate):
    """A model the engine runs at twice the chain rate steps twice per chain sample on two states: one on
    the even samples of its 96 kHz input, one on the odd ones, so each state runs at the chain rate and
    sees every other sample. Training data at that rate is split into those two halves, which are two
    48 kHz clips each."""
    if rate == dataset.guitar.RATE:
        return x
    return np.concatenate([x[:, 0::2], x[:, 1::2]])


def unphases(y, rate):
    """phases undone: [2N, T] halves back to [N, 2T] clips."""
    if rate == dataset.guitar.RATE:
        return y
    n = len(y) // 2
    out = np.empty((n, 2 * y.shape[1]), y.dtype)
    out[:, 0::2], out[:, 1::2] = y[:n], y[n:]
    return out


def on_phases(run, x, rate):
    """run (a [N, T, C] -> [N, T] map) on both phases of x at rate, interleaved again."""
    if rate == dataset.guitar.RATE:
        return run(x)
    y = np.empty(x.shape[:2], np.float32)
    y[:, 0::2], y[:, 1::2] = run(x[:, 0::2]), run(x[:, 1::2])
    return y


def export(net, path):
    lstm = net.lstm
    w_ih = lstm.weight_ih_l0.detach().numpy().astype(np.float64)
    scale = net.in_scale.numpy().astype(np.float64)
    offset = net.in_offset.numpy().astype(np.float64)
    b_ih = lstm.bias_ih_l0.detach().numpy().astype(np.float64) + w_ih @ offset
    return zbm.write_zbm(path, w_ih * scale[None, :], lstm.weight_hh_l0.detach().numpy(), b_ih,
                         lstm.bias_hh_l0.detach().numpy(), net.dense.weight.detach().numpy()[0],
                         net.dense.bias.detach().numpy())


def read_unfolded(net, path):
    """A written model's weights with export's folding of the input maps undone, in training form."""
    w_ih, w_hh, b_ih, b_hh, dense_w, dense_b = zbm.read_zbm(path)
    scale = net.in_scale.numpy().astype(np.float64)
    offset = net.in_offset.numpy().astype(np.float64)
    w_train = w_ih.astype(np.float64) / scale[None, :]
    b_train = b_ih.astype(np.float64) - w_train @ offset
    return w_train, w_hh, b_train, b_hh, dense_w, dense_b


def load_into(net, path):
    """Starts from a written model: the inverse of export's folding of the input maps."""
    w_train, w_hh, b_train, b_hh, dense_w, dense_b = read_unfolded(net, path)
    lstm = net.lstm
    with torch.no_grad():
        for param, value in ((lstm.weight_ih_l0, w_train), (lstm.weight_hh_l0, w_hh),
                             (lstm.bias_ih_l0, b_train), (lstm.bias_hh_l0, b_hh),
                             (net.dense.weight, dense_w[None, :]), (net.dense.bias, dense_b)):
            if tuple(param.shape) != tuple(np.shape(value)):
                raise ValueError(f"{path} does not match --hidden")
            param.copy_(torch.from_numpy(np.asarray(value, np.float32)))


def grow_into(net, path):
    """Embeds a written model of H0 < H units: its units keep their weights, the new units get no
    input from the old ones' rows and a zero output weight, so the start is the old model exactly."""
    w_train, w_hh, b_train, b_hh, dense_w, dense_b = read_unfolded(net, path)
    h0, h = np.shape(w_hh)[1], net.lstm.hidden_size
    if h0 >= h:
        raise ValueError(f"{path} has {h0} units, not fewer than --hidden")
    lstm = net.lstm
    with torch.no_grad():
        for g in range(4):  # gate blocks i, f, g, o
            new, old = slice(g * h, g * h + h0), slice(g * h0, g * h0 + h0)
            lstm.weight_ih_l0[new] = torch.from_numpy(np.asarray(w_train[old], np.float32))
            lstm.weight_hh_l0[new, :h0] = torch.from_numpy(np.asarray(w_hh[old], np.float32))
            lstm.weight_hh_l0[new, h0:] = 0.0
            lstm.bias_ih_l0[new] = torch.from_numpy(np.asarray(b_train[old], np.float32))
            lstm.bias_hh_l0[new] = torch.from_numpy(np.asarray(b_hh[old], np.float32))
        net.dense.weight[0, :h0] = torch.from_numpy(np.asarray(dense_w, np.float32))
        net.dense.weight[0, h0:] = 0.0
        net.dense.bias[:] = torch.from_numpy(np.asarray(dense_b, np.float32))


def make_data(args):
    x_tr, y_tr = dataset.make(args.model, args.clips, 2.0, dataset.TRAIN_SEED[args.model], args.rate)
    if args.sweeps:
        xs, ys = dataset.make_sweeps(args.model, args.sweeps, 2.0, dataset.SWEEP_SEED[args.model], args.rate)
        x_tr, y_tr = np.concatenate([x_tr, xs]), np.concatenate([y_tr, ys])
    x_va, y_va = dataset.make(args.model, args.heldout, 2.0, dataset.HELDOUT_SEED[args.model], args.rate)
    return x_tr, y_tr, x_va, y_va


def driven_by_model(args, clips):
    """--driven clips: tone ramps at 1.5..5 kHz through the drive's model (not its circuit) at a knob of
    0.7..1.0, raised or lowered, behind the engine's bend: the hot, high notes the chain hands an amplifier
    at the default and the pushed tone, where the teacher's presence lives. Targets: the teacher's."""
    rng = np.random.default_rng(dataset.LOW_SEED[args.model] + 7)
    drive = zbm.read_zbm(args.drive_model)
    t = np.arange(2 * dataset.guitar.RATE) / dataset.guitar.RATE
    xs, knobs, gains = [], [], []
    for _ in range(clips):
        freq = np.exp(rng.uniform(np.log(1500.0), np.log(5000.0)))
        level = 10.0 ** (np.linspace(*rng.uniform(-30.0, 0.0, 2), len(t)) / 20.0)
        xs.append(dataset.front((level * np.sin(2 * np.pi * freq * t + rng.uniform(0, 2 * np.pi))).astype(np.float32),
                                dataset.guitar.RATE))
        knobs.append(np.full(len(t), rng.uniform(0.7, 1.0), np.float32))
        gains.append(rng.uniform(0.5, 1.5))
    # One batch: the reference steps every clip at once.
    y = zbm.run_reference(drive, np.stack(xs), np.stack(knobs)[:, :, None]) * np.asarray(gains)[:, None]
    return np.stack([dataset.front(v.astype(np.float32), dataset.guitar.RATE) for v in y])[:, :, None]


def add_lows(args, x_tr, y_tr):
    """The training clips with --lows sub-bass clips appended (in phases), and a mask of the clips whose
    targets must stay the circuits' (the sub-bass ones)."""
    circuit = np.zeros(len(x_tr), bool)
    if not args.lows:
        return x_tr, y_tr, circuit
    xl, yl = dataset.make_lows(args.model, args.lows, 2.0, dataset.LOW_SEED[args.model], args.rate, args.low_notes)
    if args.model == "drive" and args.low_top > 0:
        # The pushed tone's knob: a share of the sub-bass clips held at the top, where the taper gives 40.
        top = np.random.default_rng(dataset.LOW_SEED[args.model] + 1).random(len(xl)) < args.low_top
        xl[top, :, 1] = 1.0
        for i in np.flatnonzero(top):
            yl[i] = dataset.circuits.drive_pedal(xl[i, :, 0], xl[i, :, 1], args.rate)
    xl, yl = phases(xl, args.rate), phases(yl, args.rate)
    return np.concatenate([x_tr, xl]), np.concatenate([y_tr, yl]), np.concatenate([circuit, np.ones(len(xl), bool)])


# A second difference, 40 dB per decade: 2 kHz and up weigh about 10^7 times more than 25 Hz.
def second_difference(v):
    return v[:, 2:] - 2.0 * v[:, 1:-1] + v[:, :-2]


def high_band_ratio(err, target):
    """Per window, the error's second difference against the target's, with a floor at -90 dB of the
    window's power: a burst the target does not have counts once it passes about -90 dB of the signal,
    wherever the target carries little high band of its own (a sub-bass tone)."""
    e, t = second_difference(err), second_difference(target)
    floor = 1e-9 * (target ** 2).sum(1) + 1e-12 * target.shape[1]
    return ((e ** 2).sum(1) / ((t ** 2).sum(1) + floor)).mean()


LOW_PROBES = ((25.0, 0.1), (25.0, 0.4), (40.0, 0.3))
DRIVE_KNOB_PROBE = 1.0  # the drive's probes at the top of its knob (the pushed tone)


def low_burst_db(net):
    """Above 2 kHz against the whole output, in dB, for each of LOW_PROBES (a 1 s tone at the chain rate, its
    last 0.75 s), what the sub-bass clips are meant to bring down."""
    from scipy import signal
    rate = dataset.guitar.RATE
    sos = signal.butter(8, 2000.0, "highpass", fs=rate, output="sos")
    t = np.arange(rate) / rate
    x = np.stack([a * np.sin(2 * np.pi * f * t) for f, a in LOW_PROBES]).astype(np.float32)
    xb = np.stack([dataset.front(v, rate) for v in x])[:, :, None]
    if net.lstm.input_size > 1:
        xb = np.concatenate([xb, np.full_like(xb, DRIVE_KNOB_PROBE)], 2)
    y = predict(net, xb)
    h = signal.sosfilt(sos, y, axis=1)[:, rate // 4:]
    return [round(float(10 * np.log10(np.mean(a ** 2) / np.mean(b ** 2))), 1) for a, b in zip(h, y[:, rate // 4:])]


def cached_data(args):
    """make_data, kept in --cache under a name from the clip counts and the generators' own source, so
    several trainings on the same data make it once (the circuits at 16x take minutes)."""
    if not args.cache:
        return make_data(args)
    here = os.path.dirname(os.path.abspath(__file__))
    digest = hashlib.sha256()
    for name in ("circuits.py", "dataset.py", "guitar.py", "halfband.py"):
        with open(os.path.join(here, name), "rb") as f:
            digest.update(f.read())
    key = f"{args.model}-{args.rate}-{args.clips}-{args.sweeps}-{args.heldout}-{digest.hexdigest()[:12]}.npz"
    path = os.path.join(args.cache, key)
    if os.path.exists(path):
        with np.load(path) as d:
            return d["x_tr"], d["y_tr"], d["x_va"], d["y_va"]
    data = make_data(args)
    os.makedirs(args.cache, exist_ok=True)
    tmp = path + f".{os.getpid()}.npz"
    np.savez(tmp, **dict(zip(("x_tr", "y_tr", "x_va", "y_va"), data)))
    os.replace(tmp, path)
    return data


def teacher_targets(path, x, y, low_hz=45.0, low_share=0.1, keep=None, split_hz=0.0, everywhere=False,
                    split_low=False, split_all=False):
    """The written model at path stepped on the clips x (per phase, as the engine steps it) in place of
    the circuits' targets y, except on clips that go past full scale or carry more than low_share of
    their energy below low_hz, or are marked in keep: a smaller model then keeps the sound of the larger one
    where that one is right, and learns the circuits where it was not (pushed tones and the lowest notes).
    With split_hz, the clips in keep take the teacher below split_hz and the circuits above (a zero-phase
    split, so the two bands add up exactly): the sub-bass tones keep the response the teacher gives them and
    lose only a high band the circuits do not have. With split_low, the clips that carry that much low energy
    take the same split (so the teacher's own bursts on low notes are not taught back); with split_all, every
    clip does (the teacher's body, the circuits' high band)."""
    w = zbm.read_zbm(path)
    teacher = Net(x.shape[2], w[1].shape[1])
    load_into(teacher, path)
    out = np.empty(x.shape[:2], np.float32)
    for a in range(0, len(x), 32):
        out[a:a + 32] = predict(teacher, x[a:a + 32])
    spec = np.abs(np.fft.rfft(x[:, :, 0], axis=1)) ** 2
    f = np.fft.rfftfreq(x.shape[1], 1.0 / dataset.guitar.RATE)
    low = spec[:, (f > 0) & (f < low_hz)].sum(1) / np.maximum(spec.sum(1), 1e-30)
    circuit = (np.abs(x[:, :, 0]).max(1) > 1.0) | (low > low_share)
    if everywhere:
        circuit[:] = False
    if keep is not None:
        circuit |= keep
        if split_low:
            keep = keep | (low > low_share)
        if split_all:
            keep = np.ones(len(x), bool)
    print(f"teacher targets on {int((~circuit).sum())} of {len(x)} clips", flush=True)
    mixed = np.where(circuit[:, None], y, out)
    if split_hz > 0 and keep is not None and keep.any():
        from scipy import signal
        sos = signal.butter(4, split_hz, "lowpass", fs=dataset.guitar.RATE, output="sos")
        mixed[keep] = y[keep] + signal.sosfiltfilt(sos, out[keep] - y[keep], axis=1).astype(np.float32)
    return mixed


def shrink_into(net, path, x, rate):
    """Starts from a written model of H0 > H units: the H units that carry most of its output on the clips
    x (each unit's RMS activity times the weight of everything it drives) keep their weights."""
    w_train, w_hh, b_train, b_hh, dense_w, dense_b = read_unfolded(net, path)
    h0, h = np.shape(w_hh)[1], net.lstm.hidden_size
    if h0 <= h:
        raise ValueError(f"{path} has {h0} units, not more than --hidden")
    big = Net(x.shape[2], h0)
    load_into(big, path)
    with torch.no_grad():
        act, _ = big.lstm(torch.from_numpy(phases(x, rate)) * big.in_scale + big.in_offset)
    rms = act.numpy().reshape(-1, h0).std(0)
    reach = np.abs(dense_w) + np.linalg.norm(np.asarray(w_hh), axis=0)
    keep = np.sort(np.argsort(rms * reach)[-h:])
    rows = np.concatenate([g * h0 + keep for g in range(4)])
    lstm = net.lstm
    with torch.no_grad():
        for param, value in ((lstm.weight_ih_l0, w_train[rows]), (lstm.weight_hh_l0, np.asarray(w_hh)[rows][:, keep]),
                             (lstm.bias_ih_l0, b_train[rows]), (lstm.bias_hh_l0, np.asarray(b_hh)[rows]),
                             (net.dense.weight, np.asarray(dense_w)[keep][None, :]), (net.dense.bias, dense_b)):
            param.copy_(torch.from_numpy(np.asarray(value, np.float32)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model", choices=["drive", "ampL", "ampR"])
    ap.add_argument("--hidden", type=int, default=24)
    ap.add_argument("--minutes", type=float, default=6.0)
    ap.add_argument("--steps", type=int, default=0, help="train for this many updates instead of --minutes")
    ap.add_argument("--clips", type=int, default=80)
    ap.add_argument("--heldout", type=int, default=12)
    ap.add_argument("--batch", type=int, default=48)
    ap.add_argument("--chunk", type=int, default=1024)
    ap.add_argument("--chunks", type=int, default=4)
    ap.add_argument("--warmup", type=int, default=2048)
    ap.add_argument("--lr", type=float, default=4e-3)
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--seed", type=int, default=5)
    ap.add_argument("--out", required=True)
    ap.add_argument("--results", default=None)
    ap.add_argument("--init", default=None, help="continue from a written model of the same size")
    ap.add_argument("--sweeps", type=int, default=0, help="extra training-only sine sweep clips")
    ap.add_argument("--grow", default=None,
                    help="start from a written smaller model: its units kept, the new ones silent")
    ap.add_argument("--cache", default=None, help="folder for the generated clips")
    ap.add_argument("--rate", type=int, default=48000, choices=[48000, 96000],
                    help="96000 for a model the engine runs at twice the chain rate (on both phases)")
    ap.add_argument("--teacher", default=None,
                    help="a written model whose output replaces the targets of unpushed, not low clips")
    ap.add_argument("--shrink", default=None,
                    help="start from a written larger model: its --hidden most active units kept")
    ap.add_argument("--lows", type=int, default=0, help="extra training-only sub-bass clips (dataset.make_lows)")
    ap.add_argument("--high-weight", type=float, default=0.0,
                    help="weight of the per-window high-band ratio (second differences), against bursts")
    ap.add_argument("--low-top", type=float, default=0.0,
                    help="share of the drive's sub-bass clips held at the top of the knob (1.0)")
    ap.add_argument("--low-notes", type=float, default=0.5, help="share of the sub-bass clips with a note on top")
    ap.add_argument("--teacher-everywhere", action="store_true",
                    help="the teacher's targets on pushed and low clips too (only the sub-bass clips keep the circuits')")
    ap.add_argument("--low-split", type=float, default=0.0,
                    help="with --teacher, the sub-bass clips' targets: the teacher below this, the circuits above (Hz)")
    ap.add_argument("--split-low", action="store_true",
                    help="with --low-split, every clip with much energy below 45 Hz takes the split targets too")
    ap.add_argument("--driven", type=int, default=0,
                    help="extra clips of high tones through the drive's model, with the teacher's targets")
    ap.add_argument("--drive-model", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                          "resources", "sound", "drive.zbm"))
    ap.add_argument("--low-hz", default="",
                    help="the sub-bass clips' range, 'lo,hi' in Hz (dataset.LOW_HZ, 20,60 unless given)")
    ap.add_argument("--split-all", action="store_true",
                    help="with --low-split, every clip takes the split targets (the teacher below, the circuits above)")
    ap.add_argument("--keep", choices=["best", "last"], default="best",
                    help="write the state with the best held-out ratio, or the last one")
    ap.add_argument("--snapshots", default=None, help="folder for the model written at each evaluation")
    ap.add_argument("--quiet-weight", type=float, default=0.0,
                    help="weight of the mean per-window ratio, which counts quiet playing as much as loud")
    args = ap.parse_args()

    if args.driven and (not args.teacher or args.model == "drive" or args.rate != dataset.guitar.RATE):
        ap.error("--driven is for an amplifier at the chain rate, with --teacher (its clips take the teacher's targets)")
    if args.low_hz:
        dataset.LOW_HZ = tuple(map(float, args.low_hz.split(",")))
    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    rng = np.random.default_rng(args.seed)
    t0 = time.time()
    x_tr, y_tr, x_va, y_va = cached_data(args)
    x_tr, y_tr = phases(x_tr, args.rate), phases(y_tr, args.rate)
    x_tr, y_tr, circuit = add_lows(args, x_tr, y_tr)
    if args.driven:
        xd = driven_by_model(args, args.driven)
        # Placeholder targets: the teacher's replace them (these clips are never marked for the circuits).
        x_tr, y_tr = np.concatenate([x_tr, xd]), np.concatenate([y_tr, xd[:, :, 0]])
        circuit = np.concatenate([circuit, np.zeros(len(xd), bool)])
    if args.teacher:
        y_tr = teacher_targets(args.teacher, x_tr, y_tr, keep=circuit, split_hz=args.low_split,
                               everywhere=args.teacher_everywhere, split_low=args.split_low,
                               split_all=args.split_all)
        y_va = unphases(teacher_targets(args.teacher, phases(x_va, args.rate), phases(y_va, args.rate)), args.rate)
    print(f"data {time.time() - t0:.1f} s: train {x_tr.shape}, held-out {x_va.shape}", flush=True)

    net = Net(x_tr.shape[2], args.hidden)
    if args.init:
        load_into(net, args.init)
    if args.grow:
        grow_into(net, args.grow)
    if args.shrink:
        shrink_into(net, args.shrink, x_va[:4, :dataset.guitar.RATE], args.rate)
    opt = torch.optim.Adam(net.parameters(), lr=args.lr)
    budget = args.minutes * 60.0
    start = time.time()
    best, best_state, last_eval, step = 1e9, None, start, 0
    window = args.warmup + args.chunk * args.chunks
    # With --steps the schedule and the evaluations follow the step count, so a run is repeatable
    # bit for bit on one thread; otherwise they follow the wall clock (--minutes).
    def progress():
        if args.steps:
            return step / args.steps
        return (time.time() - start) / budget

    def evaluation_due():
        if args.steps:
            return step % max(args.chunks, (args.steps // 12) // args.chunks * args.chunks) == 0 \
                or step >= args.steps
        return time.time() - last_eval > 60.0 or time.time() - start > budget

    while True:
        if progress() >= 1.0:
            break
        lr = args.lr * (0.05 + 0.95 * 0.5 * (1 + np.cos(np.pi * progress())))
        for g in opt.param_groups:
            g["lr"] = lr
        idx = rng.integers(0, x_tr.shape[0], args.batch)
        off = rng.integers(0, x_tr.shape[1] - window, args.batch)
        xb = np.stack([x_tr[i, o:o + window] for i, o in zip(idx, off)])
        yb = np.stack([y_tr[i, o:o + window] for i, o in zip(idx, off)])
        xb, yb = torch.from_numpy(xb), torch.from_numpy(yb)
        with torch.no_grad():
            _, state = net(xb[:, :args.warmup])
        for k in range(args.chunks):
            a = args.warmup + k * args.chunk
            pred, state = net(xb[:, a:a + args.chunk], state)
            state = tuple(s.detach() for s in state)
            t = yb[:, a:a + args.chunk]
            # The batch's error-to-signal ratio, the same measure as the held-out figure.
            err = (pred - t) ** 2
            loss = err.sum() / ((t ** 2).sum() + 1e-9)
            if args.quiet_weight > 0:
                # Windows below -50 dBFS RMS are measured against -50 dBFS, so silence stays bounded.
                floor = args.chunk * 1e-5
                loss = loss + args.quiet_weight * (err.sum(1) / ((t ** 2).sum(1) + floor)).mean()
            if args.high_weight > 0:
                loss = loss + args.high_weight * high_band_ratio(pred - t, t)
            opt.zero_grad()
            loss.backward()
            torch.nn.utils.clip_grad_norm_(net.parameters(), 1.0)
            opt.step()
            step += 1
        if evaluation_due():
            last_eval = time.time()
            e = chain_esr(on_phases(lambda v: predict(net, v), x_va, args.rate), y_va, args.rate)
            lows = ""
            if args.rate == dataset.guitar.RATE:
                lows = f" low tones above 2 kHz {low_burst_db(net)} dB"
            print(f"{time.time() - start:6.0f} s step {step} lr {lr:.2e} loss {loss.item():.4f} "
                  f"held-out ESR {e:.5f}{lows}", flush=True)
            if args.snapshots:
                os.makedirs(args.snapshots, exist_ok=True)
                export(net, os.path.join(args.snapshots, f"{args.model}-{step}.zbm"))
            if e < best or args.keep == "last":
                best = e
                best_state = {k: v.clone() for k, v in net.state_dict().items()}
    if best_state is not None:
        net.load_state_dict(best_state)
    export(net, args.out)

    # Check the written file with the engine's own activations.
    model = zbm.read_zbm(args.out)
    y_torch = on_phases(lambda v: predict(net, v), x_va, args.rate)
    y_pade = on_phases(lambda v: zbm.run_reference(model, v[:, :, 0], v[:, :, 1:] if v.shape[2] > 1 else None),
                       x_va, args.rate)
    result = {
        "model": args.model, "hidden": args.hidden, "inputs": int(x_tr.shape[2]),
        "seed": args.seed, "train_seed": dataset.TRAIN_SEED[args.model],
        "heldout_seed": dataset.HELDOUT_SEED[args.model], "minutes": args.minutes,
        "steps": step, "heldout_clips": args.heldout,
        "rate": args.rate,
        "esr_torch": chain_esr(y_torch, y_va, args.rate), "esr_engine_activations": chain_esr(y_pade, y_va, args.rate),
        "clip_esr_engine_max": max(clip_esr(y_pade, y_va)),
        "clip_esr_engine_median": float(np.median(clip_esr(y_pade, y_va))),
        "command": " ".join(["/usr/bin/python3", "tools/sound/train.py"] + sys.argv[1:]),
    }
    print(json.dumps(result, indent=2), flush=True)
    if args.results:
        with open(args.results, "w") as f:
            json.dump(result, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
