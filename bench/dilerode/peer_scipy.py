#!/usr/bin/python3
"""SciPy's grey_dilation with a structure (heights) on the pixels bench_dilerode uses.

Prints "nonflat_3x3_uint8_ms T", the best time of several runs in milliseconds, one thread;
bench_dilerode runs this script and prints ours / SciPy.
"""
import time

import numpy as np
from scipy import ndimage

SIZE = 2048


def pattern():
    r = np.arange(SIZE, dtype=np.int64)[:, None]
    c = np.arange(SIZE, dtype=np.int64)[None, :]
    return (((7919 * r + 104729 * c) ^ (r * c)) & 255).astype(np.uint8)


def best_ms(fn, repeats=5):
    fn()
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best * 1e3


def main():
    gray = pattern()
    footprint = np.ones((3, 3), bool)
    heights = np.zeros((3, 3))
    ms = best_ms(lambda: ndimage.grey_dilation(gray, footprint=footprint, structure=heights))
    print(f"nonflat_3x3_uint8_ms {ms:.3f}")


if __name__ == "__main__":
    main()
