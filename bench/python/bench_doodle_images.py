#!/usr/bin/python3
"""The Python front's cost and the Dask speed-up, from one run.

Run: /usr/bin/python3 bench/python/bench_doodle_images.py   (make bench runs it)
Finds the package in $DOODLE_BUILD/python (default: the tree's build folder).

1. Call overhead: a 1 x 1 call and a 2048 x 2048 uint8 dilation (3 x 3) through Python, next
   to the same call made from C++ on inputs converted once (the runtime's own cost).
2. The dilation of a 16384 x 16384 uint8 image with doodle_images.dask on a cluster of one
   worker process per core, against one whole-array call: the speed-up as a ratio. (Processes,
   because calls into one module take turns within a process.)
"""
import logging
import os
import pathlib
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(pathlib.Path(os.environ.get("DOODLE_BUILD", ROOT / "build")).resolve() / "python"))

import numpy as np  # noqa: E402

import doodle_images as di  # noqa: E402
from doodle_images import _core  # noqa: E402

FOOTPRINT = np.ones((3, 3))
HEIGHTS = np.zeros((3, 3))


def per_call(fn, repeats):
    """Seconds of the fastest of `repeats` calls after a warm-up (the machine may be shared)."""
    fn()
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times)


def overhead(name, image, repeats):
    args = ("dilerode", "dilate_gray_flat", image, FOOTPRINT, HEIGHTS)
    cpp = min(_core.time_call(*args, repeats=repeats))
    raw = per_call(lambda: di.call(*args), repeats)
    friendly = per_call(lambda: di.dilate(image, FOOTPRINT), repeats)
    print(f"{name:38s} C++ {cpp * 1e6:10.1f} us   call() {raw * 1e6:10.1f} us ({raw / cpp:5.2f}x)"
          f"   dilate() {friendly * 1e6:10.1f} us ({friendly / cpp:5.2f}x)   overhead {(raw - cpp) * 1e6:8.1f} us")


def pattern(rows, cols):
    r = np.arange(rows.start, rows.stop, dtype=np.int64)[:, None]
    c = np.arange(cols.start, cols.stop, dtype=np.int64)[None, :]
    return np.asfortranarray((((7919 * r + 104729 * c) ^ (r * c)) & 255).astype(np.uint8))


def pattern_block(block_info=None):
    (r0, r1), (c0, c1) = block_info[None]["array-location"]
    return pattern(range(r0, r1), range(c0, c1))


def dask_speedup(size=16384, chunk=2048):
    import dask.array as da
    import distributed

    import doodle_images.dask as dd

    cores = os.cpu_count() or 1
    whole = pattern(range(size), range(size))
    start = time.perf_counter()
    expected = di.dilate(whole, FOOTPRINT)
    whole_seconds = time.perf_counter() - start
    del whole
    with distributed.LocalCluster(n_workers=cores, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None, worker_dashboard_address=None,
                                  silence_logs=logging.CRITICAL) as cluster, \
            distributed.Client(cluster) as client:
        client.wait_for_workers(cores, timeout=120)
        image = da.map_blocks(pattern_block, dtype=np.uint8, chunks=((chunk,) * (size // chunk),) * 2).persist()
        distributed.wait(image)

        def run(footprint):
            result = dd.dilate(image, footprint).persist()
            distributed.wait(result)
            return result

        # The same footprint in three dtypes gives three graphs, so no run finds another's results.
        run(FOOTPRINT.astype(int))  # warm-up: every worker loads the extension and the module
        start = time.perf_counter()
        result = run(FOOTPRINT.astype(bool))
        dask_seconds = time.perf_counter() - start
        same = np.array_equal(result.compute(), expected)
    print(f"dask dilate {size}x{size} uint8 3x3, {cores} worker processes, {chunk}^2 chunks: "
          f"{dask_seconds:.3f} s; one whole-array call: {whole_seconds:.3f} s; "
          f"speed-up {whole_seconds / dask_seconds:.2f}x; results {'equal' if same else 'DIFFER'}")


def main():
    tiny = np.zeros((1, 1))
    overhead("1x1 double", tiny, 2000)
    image = pattern(range(2048), range(2048))
    overhead("2048x2048 uint8, Fortran order (borrowed)", image, 15)
    overhead("2048x2048 uint8, C order (one copy)", np.ascontiguousarray(image), 15)
    dask_speedup()


if __name__ == "__main__":
    main()
