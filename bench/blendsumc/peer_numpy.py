#!/usr/bin/python3
"""The NumPy peer of bench_blendsumc: the weighted sum of eight 4096 x 4096 images plus an
offset, as "numpy_<in>_<out>_<count>_ms T" lines (OpenCV's addWeighted, the two-image peer, is
linked into the program itself). bench_blendsumc runs this script in the same run."""
import time

import numpy as np

SIDE = 4096


def best_seconds(fn, repeats=5):
    fn()
    return min(timed(fn) for _ in range(repeats))


def timed(fn):
    start = time.perf_counter()
    fn()
    return time.perf_counter() - start


def numpy_sum(images, weights, offset, dtype):
    s = np.zeros(images[0].shape, np.float64)
    for image, weight in zip(images, weights):
        s += image * weight
    s += offset
    if dtype == np.uint8:
        return np.clip(np.round(s), 0, 255).astype(np.uint8)
    return s


def main():
    rng = np.random.default_rng(11)
    for dtype in (np.uint8, np.float64):
        count = 8
        images = [rng.integers(0, 256, (SIDE, SIDE)).astype(dtype) for _ in range(count)]
        weights = [1.0 / count] * count
        seconds = best_seconds(lambda: numpy_sum(images, weights, 0.25, dtype), repeats=3)
        name = np.dtype(dtype).name
        print(f"numpy_{name}_{name}_{count}_ms {seconds * 1e3:.3f}")


if __name__ == "__main__":
    main()
