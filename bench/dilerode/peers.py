#!/usr/bin/python3
"""OpenCV and SciPy on the pixels bench_dilerode uses, one thread, best of several runs.

Run: /usr/bin/python3 bench/dilerode/peers.py   (scripts/install-deps --bench installs both)
Prints megapixels per second and time per pixel for each case that has a peer.
"""
import time

import numpy as np

SIZE = 2048


def pattern():
    r = np.arange(SIZE, dtype=np.int64)[:, None]
    c = np.arange(SIZE, dtype=np.int64)[None, :]
    return (((7919 * r + 104729 * c) ^ (r * c)) & 255).astype(np.uint8)


def best_seconds(fn, repeats=7):
    fn()
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best


def report(name, fn):
    seconds = best_seconds(fn)
    pixels = SIZE * SIZE
    print(f"{name:44s} {seconds * 1e3:8.2f} ms  {pixels / seconds / 1e6:9.1f} MP/s  {seconds / pixels * 1e9:7.2f} ns/px")


def opencv_cases(gray, binary):
    try:
        import cv2
    except ImportError:
        print("OpenCV not installed")
        return
    cv2.setNumThreads(1)
    square = np.ones((3, 3), np.uint8)
    as_double = gray.astype(np.float64)
    report("opencv dilate binary (uint8 0/1) 3x3", lambda: cv2.dilate(binary, square))
    report("opencv erode binary (uint8 0/1) 3x3", lambda: cv2.erode(binary, square))
    report("opencv dilate uint8 3x3", lambda: cv2.dilate(gray, square))
    report("opencv dilate double 3x3", lambda: cv2.dilate(as_double, square))
    for length in (4, 15, 101):
        report(f"opencv dilate uint8 1x{length}", lambda: cv2.dilate(gray, np.ones((1, length), np.uint8)))
        report(f"opencv dilate uint8 {length}x1", lambda: cv2.dilate(gray, np.ones((length, 1), np.uint8)))
    report("opencv dilate double 1x15", lambda: cv2.dilate(as_double, np.ones((1, 15), np.uint8)))
    report("opencv dilate double 15x1", lambda: cv2.dilate(as_double, np.ones((15, 1), np.uint8)))


def scipy_cases(gray, binary):
    try:
        from scipy import ndimage
    except ImportError:
        print("SciPy not installed")
        return
    square = np.ones((3, 3), bool)
    as_bool = binary.astype(bool)
    as_double = gray.astype(np.float64)
    report("scipy binary_dilation 3x3", lambda: ndimage.binary_dilation(as_bool, square))
    report("scipy binary_erosion 3x3", lambda: ndimage.binary_erosion(as_bool, square, border_value=1))
    report("scipy grey_dilation uint8 3x3", lambda: ndimage.grey_dilation(gray, size=(3, 3)))
    report("scipy grey_dilation double 3x3", lambda: ndimage.grey_dilation(as_double, size=(3, 3)))
    for length in (4, 15, 101):
        report(f"scipy grey_dilation uint8 1x{length}", lambda: ndimage.grey_dilation(gray, size=(1, length)))
        report(f"scipy grey_dilation uint8 {length}x1", lambda: ndimage.grey_dilation(gray, size=(length, 1)))
    heights = np.zeros((3, 3))
    report("scipy grey_dilation uint8 3x3 with heights",
           lambda: ndimage.grey_dilation(gray, footprint=square, structure=heights))


def main():
    # NumPy is row-major: an array indexed [r, c] here holds the same pixels as the
    # column-major 2048 x 2048 image of the C++ side, so 1xL is a run along a row in both.
    gray = pattern()
    binary = (gray & 1).astype(np.uint8)
    opencv_cases(gray, binary)
    scipy_cases(gray, binary)


if __name__ == "__main__":
    main()
