#!/usr/bin/python3
"""axiswarp against scipy.ndimage.map_coordinates on random 2-D images and points: order 0
(nearest neighbour) and order 1 (the triangle kernel {1, [1 0]}), each pad method with the
boundary mode that matches it ("bound" as "nearest" with the points beyond half a sample set
to the fill value). Run by ctest: scipy_differential.py WARP_DRIVER"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import ndimage

PADS = ["fill", "bound", "replicate", "circular", "symmetric"]
MODES = {"fill": "grid-constant", "bound": "nearest", "replicate": "nearest", "circular": "grid-wrap",
         "symmetric": "reflect"}
FILL = -3.25


def warp(driver, image, points, order, pad):
    """axiswarp's values at the 0-based points (2 x count) of the image."""
    rows, cols = image.shape
    count = points.shape[1]
    with tempfile.TemporaryDirectory() as folder:
        source, result = os.path.join(folder, "in"), os.path.join(folder, "out")
        with open(source, "wb") as f:
            f.write(np.array([rows, cols, count, order, PADS.index(pad)], np.int32).tobytes())
            f.write(np.asfortranarray(image).tobytes(order="F"))
            f.write((points + 1).astype(np.float64).tobytes())
            f.write(np.float64(FILL).tobytes())
        subprocess.run([driver, source, result], check=True)
        return np.fromfile(result, np.float64)


def peer(image, points, order, pad):
    values = ndimage.map_coordinates(image, points, order=order, mode=MODES[pad], cval=FILL, prefilter=False)
    if pad == "bound":
        shape = np.array(image.shape)[:, None]
        outside = np.any((points < -0.5) | (points >= shape - 0.5), axis=0)
        values[outside] = FILL
    return values


def main(driver):
    rng = np.random.default_rng(20261222)
    failures = 0
    for trial in range(20):
        rows, cols = rng.integers(1, 12, 2)
        image = rng.uniform(-100, 100, (rows, cols))
        count = 400
        # Points in and well around the image; never exactly halfway, where the two round apart.
        points = np.stack([rng.uniform(-2 * rows - 3, 3 * rows + 3, count),
                           rng.uniform(-2 * cols - 3, 3 * cols + 3, count)])
        for order in (0, 1):
            for pad in PADS:
                ours = warp(driver, image, points, order, pad)
                theirs = peer(image, points, order, pad)
                bad = ~np.isclose(ours, theirs, rtol=1e-12, atol=1e-10)
                if bad.any():
                    failures += 1
                    k = np.flatnonzero(bad)[0]
                    print(f"trial {trial} order {order} pad {pad}: at {points[:, k]} ours {ours[k]} scipy {theirs[k]}"
                          f" ({bad.sum()} of {count} differ)")
    print(f"{20 * 2 * len(PADS) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
