#!/usr/bin/python3
"""SciPy's peer figures for bench_axiswarp: scipy.ndimage.map_coordinates (order 0, 1 and 3
without the spline prefilter, so 1, 4 or 16 taps like the module's kernels) warping the same
2048 x 2048 double picture and 2048 x 2048 x 3 uint8 picture through the same map, in output
pixels per second. With --rates it prints "case rate" lines for the benchmark program."""
import sys
import time

import numpy as np
from scipy import ndimage

SIDE = 2048
ORDERS = {"nearest": 0, "bilinear": 1, "cubic": 3}
MODES = {"fill": "grid-constant", "symmetric": "reflect"}


def source_points():
    centre = (SIDE - 1) / 2
    angle, scale = 0.05, 1.08
    i, j = np.meshgrid(np.arange(SIDE, dtype=np.float64), np.arange(SIDE, dtype=np.float64), indexing="ij")
    u, v = i - centre, j - centre
    rows = centre + scale * (np.cos(angle) * u - np.sin(angle) * v) + 1.5 * np.sin(j / 97.0 + 0.3)
    columns = centre + scale * (np.sin(angle) * u + np.cos(angle) * v) + 1.5 * np.sin(i / 131.0 + 1.1)
    return np.stack([rows, columns])


def pictures():
    i, j = np.meshgrid(np.arange(SIDE), np.arange(SIDE), indexing="ij")
    gray = 100 * np.sin(i / 13) * np.cos(j / 17)
    colour = [((i + j * SIDE) * (c + 3) & 255).astype(np.uint8) for c in range(3)]
    return gray, colour


def rate(fn):
    fn()
    best = min(timed(fn) for _ in range(2))
    return SIDE * SIDE / best


def timed(fn):
    start = time.perf_counter()
    fn()
    return time.perf_counter() - start


def main():
    points = source_points()
    gray, colour = pictures()
    machine = "--rates" in sys.argv
    for name, planes in (("double", [gray]), ("uint8x3", colour)):
        for kernel, order in ORDERS.items():
            for pad, mode in MODES.items():
                def warp():
                    for plane in planes:
                        ndimage.map_coordinates(plane, points, order=order, mode=mode, cval=0, prefilter=False)
                r = rate(warp)
                case = f"{name}/{kernel}/{pad}"
                print(f"{case} {r:.0f}" if machine else f"scipy map_coordinates {case}: {r / 1e6:.1f} Mpixel/s")


if __name__ == "__main__":
    main()
