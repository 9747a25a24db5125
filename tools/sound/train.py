"""Trains one single-layer LSTM against its reference circuit and writes it as a ZBM1 file.

  /usr/bin/python3 tools/sound/train.py drive --hidden 24 --minutes 6 --out resources/sound/drive.zbm

Output = input + dense(h): the network learns the difference from the dry sample, exactly as the
engine runs it. Training uses PyTorch's LSTM; the written file is then checked with the engine's
own Pade activations in float32, and both error-to-signal ratios go into the results file.
"""
import argparse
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
    ap.add_argument("--quiet-weight", type=float, default=0.0,
                    help="weight of the mean per-window ratio, which counts quiet playing as much as loud")
    args = ap.parse_args()

    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    rng = np.random.default_rng(args.seed)
    t0 = time.time()
    x_tr, y_tr = dataset.make(args.model, args.clips, 2.0, dataset.TRAIN_SEED[args.model])
    if args.sweeps:
        xs, ys = dataset.make_sweeps(args.model, args.sweeps, 2.0, dataset.SWEEP_SEED[args.model])
        x_tr, y_tr = np.concatenate([x_tr, xs]), np.concatenate([y_tr, ys])
    x_va, y_va = dataset.make(args.model, args.heldout, 2.0, dataset.HELDOUT_SEED[args.model])
    print(f"data {time.time() - t0:.1f} s: train {x_tr.shape}, held-out {x_va.shape}", flush=True)

    net = Net(x_tr.shape[2], args.hidden)
    if args.init:
        load_into(net, args.init)
    if args.grow:
        grow_into(net, args.grow)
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
            opt.zero_grad()
            loss.backward()
            torch.nn.utils.clip_grad_norm_(net.parameters(), 1.0)
            opt.step()
            step += 1
        if evaluation_due():
            last_eval = time.time()
            e = esr(predict(net, x_va), y_va)
            print(f"{time.time() - start:6.0f} s step {step} lr {lr:.2e} loss {loss.item():.4f} "
                  f"held-out ESR {e:.5f}", flush=True)
            if e < best:
                best = e
                best_state = {k: v.clone() for k, v in net.state_dict().items()}
    if best_state is not None:
        net.load_state_dict(best_state)
    export(net, args.out)

    # Check the written file with the engine's own activations.
    model = zbm.read_zbm(args.out)
    cond = x_va[:, :, 1:] if x_va.shape[2] > 1 else None
    y_torch = predict(net, x_va)
    y_pade = zbm.run_reference(model, x_va[:, :, 0], cond)
    result = {
        "model": args.model, "hidden": args.hidden, "inputs": int(x_tr.shape[2]),
        "seed": args.seed, "train_seed": dataset.TRAIN_SEED[args.model],
        "heldout_seed": dataset.HELDOUT_SEED[args.model], "minutes": args.minutes,
        "steps": step, "heldout_clips": args.heldout,
        "esr_torch": esr(y_torch, y_va), "esr_engine_activations": esr(y_pade, y_va),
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
