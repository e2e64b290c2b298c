#!/usr/bin/env python3
# Writes the seeds of fuzz_sfs into the folder given: python3 make_sfs_seeds.py corpus/sfs
# Seeds for fuzz_sfs: one image of each family laid out by the fuzzer's input
# mapping (see fuzz_sfs.cpp), each going onto a flash of the other family.
import os, sys
KINDS = {'F':0,'H':1,'J':2,'K':3,'L':4,'M':5,'O':6,'E':7,'none':13}
def image(reno, v3, parts, ps=4):
    out = []
    shape = (1 if reno else 0) | (2 if v3 else 0) | (4 if parts == 2 else 0) | ((ps - 1) << 3)
    out += [shape, 0, 0]
    blocks = 2 + parts * ps + 1
    for h in range(parts):
        out += [1]  # odd: the SFS size is the block count
        out += [0] * (16 if reno else 8)
    layout = {}
    for p in range(parts):
        base = 2 + p * ps
        layout[base] = ('M', 1); layout[base + 1] = ('H', 1); layout[base + 2] = ('K', ps - 2)
    layout[2 + parts * ps] = ('O', 1)
    for b in range(2, blocks):
        kind, length = layout.get(b, ('none', 0))
        out += [KINDS[kind]]
        if kind != 'none':
            out += [length, 0, 0]
        out += [0x30 + b]
    return out
seeds = {
    'reno-v3-two-partitions': image(True, True, 2) + image(True, True, 1) + [0x01 | (2 << 1)],
    'reno-v3-one-partition': image(True, True, 1) + image(True, False, 1) + [0x01 | (1 << 1)],
    'hudson-v2-one-partition': image(False, False, 1) + image(False, False, 1) + [0x00],
    'hudson-v3-two-partitions': image(False, True, 2) + image(False, False, 1) + [0x00],
}
for name, data in seeds.items():
    open(os.path.join(sys.argv[1], name), 'wb').write(bytes(data))
