#!/usr/bin/python3
"""Peer figures: skimage.morphology.reconstruction on the data bench_geofillpak uses."""
import sys
import time

import numpy as np
from skimage.morphology import reconstruction


def relief(shape):
    n = int(np.prod(shape))
    v = ((np.arange(n, dtype=np.uint32) * np.uint32(2654435761)) >> np.uint32(24)).astype(np.uint8)
    return v.reshape(shape, order="F")  # column-major, like the host arrays


def add_serpentine_walls(mask):
    mask.flat[0] = 255  # the corner the marker starts from
    rows, cols = mask.shape[0], mask.shape[1]
    for c in range(15, cols, 16):
        gap = rows - 1 if (c // 16) % 2 == 0 else 0
        keep = mask[gap, c, ...].copy()
        mask[:, c, ...] = 0
        mask[gap, c, ...] = keep


def marker_for(mask, kind):
    if kind == "corner":
        m = np.zeros_like(mask)
        m.flat[0] = mask.flat[0]
        return m
    return np.where(mask > 32, mask - 32, 0).astype(np.uint8)


def footprint(ndim, conn):
    if conn == 0:
        return np.ones((3,) * ndim, dtype=bool)
    f = np.zeros((3,) * ndim, dtype=bool)
    centre = (1,) * ndim
    f[centre] = True
    axes = 2 if conn == 4 else ndim
    for k in range(axes):
        for d in (0, 2):
            idx = list(centre)
            idx[k] = d
            f[tuple(idx)] = True
    return f


def main():
    # --case NAME: time that one case and print "NAME milliseconds" (bench_geofillpak asks so).
    only = sys.argv[2] if len(sys.argv) > 2 and sys.argv[1] == "--case" else None
    for name, shape in (("image", (2048, 2048)), ("volume", (256, 256, 64))):
        for kind in ("corner", "hmax"):
            mask = relief(shape)
            if kind == "corner":
                add_serpentine_walls(mask)
            seed = marker_for(mask, kind)
            for conn in ((0, 4) if len(shape) == 2 else (0, 4, 6)):
                label = "default" if conn == 0 else "conn%d" % conn
                case = "%s_%s_%s" % (name, kind, label)
                if only is not None and case != only:
                    continue
                fp = footprint(len(shape), conn)
                reconstruction(seed, mask, method="dilation", footprint=fp)  # warm-up
                runs = 3
                t = time.perf_counter()
                for _ in range(runs):
                    reconstruction(seed, mask, method="dilation", footprint=fp)
                dt = (time.perf_counter() - t) / runs
                if only is not None:
                    print("%s %.3f" % (case, dt * 1e3))
                else:
                    print("%s: %.1f ms, %.1f Mpix/s" % (case, dt * 1e3, mask.size / dt / 1e6))


if __name__ == "__main__":
    main()
