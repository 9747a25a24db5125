"""ZBM1 model files: writing, reading, and a reference step with the engine's activations.

Layout (little-endian, no padding): "ZBM1", H (int32), C (int32), W_ih (4H x C), W_hh (4H x H),
b_ih (4H), b_hh (4H), dense weight (H), dense bias (1), all float32. Gate rows in the order input,
forget, cell, output (the order PyTorch's LSTM uses). The engine returns input + network.
"""
import struct
import numpy as np


def write_zbm(path, w_ih, w_hh, b_ih, b_hh, dense_w, dense_b):
    w_ih = np.asarray(w_ih, np.float32)
    hidden, inputs = w_ih.shape[0] // 4, w_ih.shape[1]
    assert w_ih.shape == (4 * hidden, inputs)
    assert np.asarray(w_hh).shape == (4 * hidden, hidden)
    parts = [b"ZBM1", struct.pack("<ii", hidden, inputs)]
    for arr in (w_ih, w_hh, b_ih, b_hh, dense_w, np.atleast_1d(dense_b)):
        parts.append(np.ascontiguousarray(arr, dtype="<f4").tobytes())
    data = b"".join(parts)
    with open(path, "wb") as f:
        f.write(data)
    return data


def read_zbm(path_or_bytes):
    data = path_or_bytes if isinstance(path_or_bytes, bytes) else open(path_or_bytes, "rb").read()
    if data[:4] != b"ZBM1":
        raise ValueError("not a ZBM1 model")
    hidden, inputs = struct.unpack_from("<ii", data, 4)
    if not (1 <= hidden <= 512 and 1 <= inputs <= 8):
        raise ValueError("bad model size")
    offset = 12
    out = []
    for shape in ((4 * hidden, inputs), (4 * hidden, hidden), (4 * hidden,), (4 * hidden,),
                  (hidden,), (1,)):
        count = int(np.prod(shape))
        arr = np.frombuffer(data, "<f4", count, offset).reshape(shape)
        offset += 4 * count
        out.append(arr.astype(np.float32))
    return out


def pade_tanh(x):
    """The engine's tanh: a [7/6] Pade approximant on [-8, 8], clamped to [-1, 1]."""
    x = np.clip(x, -8.0, 8.0).astype(np.float32)
    x2 = x * x
    num = x * (np.float32(10395.0) + x2 * (np.float32(1260.0) + x2 * np.float32(21.0)))
    den = np.float32(10395.0) + x2 * (np.float32(4725.0) + x2 * (np.float32(210.0) + x2))
    return np.clip(num / den, -1.0, 1.0).astype(np.float32)


def pade_sigmoid(x):
    return (np.float32(0.5) * pade_tanh(np.float32(0.5) * x) + np.float32(0.5)).astype(np.float32)


def run_reference(model, x, cond=None):
    """Steps a model over x (batch of clips, shape [B, N]) with the engine's activations in
    float32. cond: None or an array [B, N, C-1] of conditioning values."""
    w_ih, w_hh, b_ih, b_hh, dense_w, dense_b = model
    hidden = w_hh.shape[1]
    x = np.atleast_2d(np.asarray(x, np.float32))
    batch, n = x.shape
    h = np.zeros((batch, hidden), np.float32)
    c = np.zeros((batch, hidden), np.float32)
    bias = (b_ih + b_hh).astype(np.float32)
    y = np.empty((batch, n), np.float32)
    for t in range(n):
        inp = x[:, t:t + 1] if cond is None else np.concatenate([x[:, t:t + 1], cond[:, t]], 1)
        gates = inp @ w_ih.T + h @ w_hh.T + bias
        i, f, g, o = np.split(gates, 4, axis=1)
        c = pade_sigmoid(f) * c + pade_sigmoid(i) * pade_tanh(g)
        h = pade_sigmoid(o) * pade_tanh(c)
        y[:, t] = x[:, t] + dense_b[0] + h @ dense_w
    return y
