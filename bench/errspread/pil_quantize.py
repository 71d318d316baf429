#!/usr/bin/python3
"""Peer figure for bench_errspread: PIL's Floyd-Steinberg quantize of a 4096 x 4096 RGB image
(gradients with noise, like the benchmark's) to a fixed 256-colour palette, in megapixels per
second. Run: /usr/bin/python3 bench/errspread/pil_quantize.py"""
import time

import numpy as np
from PIL import Image

SIDE = 4096
rng = np.random.default_rng(1)
i = np.arange(SIDE)[:, None]
j = np.arange(SIDE)[None, :]
noise = lambda: rng.integers(-16, 17, size=(SIDE, SIDE))
planes = [i // 16 + 0 * j, 0 * i + j // 16, (i + j) // 32]
rgb = np.stack([np.clip(p + noise(), 0, 255) for p in planes], axis=2).astype(np.uint8)
image = Image.fromarray(rgb, "RGB")

palette = Image.new("P", (1, 1))
palette.putpalette(rng.integers(0, 256, size=256 * 3).astype(np.uint8).tolist())

for dither, name in ((Image.Dither.FLOYDSTEINBERG, "diffusion"), (Image.Dither.NONE, "lookup only")):
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        image.quantize(palette=palette, dither=dither)
        best = min(best, time.perf_counter() - start)
    print(f"PIL quantize to a 256-colour palette, {name}: {best * 1e3:.0f} ms, {SIDE * SIDE / best / 1e6:.1f} Mpixel/s")
