"""Packs the default ZBB1 sound bundle from the model and response files.

  /usr/bin/python3 tools/sound/pack.py resources/sound/default.zbb resources/sound/ampL.zbm \
      resources/sound/ampR.zbm resources/sound/cabL.wav resources/sound/cabR.wav resources/sound/drive.zbm

Format (little-endian): "ZBB1", entry count (uint32), then per entry: name length (uint16), the
UTF-8 name, data length (uint32), the data. Entries are stored under their file names, in the
order given, so the same inputs always give the same bytes.
"""
import os
import struct
import sys


def pack(entries):
    if len(entries) > 256:
        raise ValueError("a bundle holds at most 256 entries")
    out = [b"ZBB1", struct.pack("<I", len(entries))]
    for name, data in entries:
        raw = name.encode("utf-8")
        out += [struct.pack("<H", len(raw)), raw, struct.pack("<I", len(data)), data]
    return b"".join(out)


def unpack(data):
    if len(data) < 8 or data[:4] != b"ZBB1":
        raise ValueError("not a model bundle")
    (count,) = struct.unpack_from("<I", data, 4)
    o, entries = 8, {}
    for _ in range(count):
        (n,) = struct.unpack_from("<H", data, o)
        name = data[o + 2:o + 2 + n].decode("utf-8")
        (g,) = struct.unpack_from("<I", data, o + 2 + n)
        entries[name] = data[o + 6 + n:o + 6 + n + g]
        o += 6 + n + g
    return entries


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    files = sys.argv[2:]
    entries = [(os.path.basename(p), open(p, "rb").read()) for p in files]
    with open(sys.argv[1], "wb") as f:
        f.write(pack(entries))
    for name, data in entries:
        print(f"{name}: {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
