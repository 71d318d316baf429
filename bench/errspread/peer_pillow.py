#!/usr/bin/python3
"""Peer figures for bench_errspread: Pillow's quantize of a 4096 x 4096 RGB image to a fixed
256-colour palette, with Floyd-Steinberg dithering and without.

Run by bench_errspread as  peer_pillow.py FOLDER SIDE  on the benchmark's own image
(FOLDER/planes.raw: red, green and blue planes, column-major) and palette (FOLDER/palette.raw:
256 rgb triples); it prints "diffusion_ms T" and "lookup_ms T". Run alone, it makes an image of
the same kind (gradients with noise) and prints readable figures."""
import os
import sys
import time

import numpy as np
from PIL import Image


def own_data(side):
    rng = np.random.default_rng(1)
    i = np.arange(side)[:, None]
    j = np.arange(side)[None, :]
    planes = [i // 16 + 0 * j, 0 * i + j // 16, (i + j) // 32]
    rgb = np.stack([np.clip(p + rng.integers(-16, 17, size=(side, side)), 0, 255) for p in planes], axis=2)
    return rgb.astype(np.uint8), rng.integers(0, 256, size=256 * 3).astype(np.uint8)


def benchmark_data(folder, side):
    planes = np.fromfile(os.path.join(folder, "planes.raw"), dtype=np.uint8).reshape(3, side, side)
    rgb = np.ascontiguousarray(planes.transpose(2, 1, 0))  # rows x cols x 3 from column-major planes
    return rgb, np.fromfile(os.path.join(folder, "palette.raw"), dtype=np.uint8)


def best_time(image, palette, dither, repeats=3):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        image.quantize(palette=palette, dither=dither)
        best = min(best, time.perf_counter() - start)
    return best


def main():
    own = len(sys.argv) < 3
    side = 4096 if own else int(sys.argv[2])
    rgb, colours = own_data(side) if own else benchmark_data(sys.argv[1], side)
    image = Image.fromarray(rgb, "RGB")
    palette = Image.new("P", (1, 1))
    palette.putpalette(colours.tolist())
    for dither, key, name in ((Image.Dither.FLOYDSTEINBERG, "diffusion_ms", "diffusion"),
                              (Image.Dither.NONE, "lookup_ms", "lookup only")):
        seconds = best_time(image, palette, dither)
        if own:
            print(f"PIL quantize to a 256-colour palette, {name}: {seconds * 1e3:.0f} ms, "
                  f"{side * side / seconds / 1e6:.1f} Mpixel/s")
        else:
            print(f"{key} {seconds * 1e3:.3f}")


if __name__ == "__main__":
    main()
