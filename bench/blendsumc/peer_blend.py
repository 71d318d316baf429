#!/usr/bin/python3
"""Peer figures for bench_blendsumc: OpenCV addWeighted (two images) and a NumPy weighted sum
(any count) on 4096 x 4096 images, in GB/s of input read. Run: bench/blendsumc/peer_blend.py"""
import time

import cv2
import numpy as np

SIDE = 4096


def rate(fn, input_bytes, repeats=5):
    fn()
    best = min(timed(fn) for _ in range(repeats))
    return input_bytes / best / 1e9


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
    for threads in (1, cv2.getNumThreads()):
        cv2.setNumThreads(threads)
        for dtype in (np.uint8, np.float64):
            a, b = (rng.integers(0, 256, (SIDE, SIDE)).astype(dtype) for _ in range(2))
            for out, depth in (("uint8", cv2.CV_8U), ("double", cv2.CV_64F)):
                if dtype == np.float64 and out == "uint8":
                    continue
                gbs = rate(lambda: cv2.addWeighted(a, 0.5, b, 0.5, 0.25, dtype=depth), 2 * a.nbytes)
                print(f"opencv addWeighted threads={threads} {np.dtype(dtype).name}->{out} images=2: {gbs:.2f} GB/s")
    for dtype in (np.uint8, np.float64):
        for count in (2, 8):
            images = [rng.integers(0, 256, (SIDE, SIDE)).astype(dtype) for _ in range(count)]
            weights = [1.0 / count] * count
            for out in ((np.uint8, np.float64) if dtype == np.uint8 else (np.float64,)):
                gbs = rate(lambda: numpy_sum(images, weights, 0.25, out), count * images[0].nbytes, repeats=3)
                print(f"numpy {np.dtype(dtype).name}->{np.dtype(out).name} images={count}: {gbs:.2f} GB/s")


if __name__ == "__main__":
    main()
