#!/usr/bin/python3
"""Reconstruction of Dask arrays along corridors that cross chunk seams hundreds of times.

Run: /usr/bin/python3 bench/python/bench_dask_reconstruct.py   (make bench runs it)
Finds the package in $DOODLE_BUILD/python (default: the tree's build folder).

A 1024 x 1024 uint8 spiral corridor and a 32-lane serpentine in 8 x 8 chunks, the marker at
the corridor's start, on the threaded scheduler and on a cluster of two worker processes, next
to one whole-array call. Per case: the rounds, the first pass, the rounds after it (tasks handed
to the workers per round, chunks settled, seconds), the seconds outside the module (each
round's time less its longest window's time in the module), and the goals
(spiral <= 1 s on threads and <= 5 s on the cluster; no case above 3 x the first pass x
log2(chunks)). Windows join chunks up to Dask's ``array.chunk-size``: the default (the whole
image fits one window) and two small settings that stand for an image many windows large.
"""
import logging
import math
import os
import pathlib
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(pathlib.Path(os.environ.get("DOODLE_BUILD", ROOT / "build")).resolve() / "python"))
sys.path.insert(0, str(ROOT / "tests" / "python"))

import dask  # noqa: E402
import dask.array as da  # noqa: E402
import numpy as np  # noqa: E402

import doodle_images as di  # noqa: E402
from corridors import seeded, serpentine, spiral  # noqa: E402
from doodle_images import _dask_reconstruct, _footprint  # noqa: E402

SIZE, CHUNK = 1024, 128
CORRIDORS = {"spiral": lambda: spiral(SIZE, 8, 4), "serpentine 32": lambda: serpentine(SIZE, 32)}
# Default, 2 x 2 chunks, one chunk (with its halo) per window.
WINDOWS = [None, "80KiB", "20KiB"]


def whole_seconds(marker, mask, repeats=5):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        expected = di.reconstruct(marker, mask)
        times.append(time.perf_counter() - start)
    return min(times), expected


def run(marker, mask):
    log = []
    start = time.perf_counter()
    result = _dask_reconstruct.reconstruct(da.from_array(marker, chunks=CHUNK), da.from_array(mask, chunks=CHUNK), None,
                                           _footprint.reach(None, marker.shape), np.empty((0, 0), marker.dtype), log=log)
    seconds = time.perf_counter() - start
    return seconds, result.compute(), log


def report(where, name, window, goal, marker, mask):
    whole, expected = whole_seconds(marker, mask)
    settings = {} if window is None else {"array.chunk-size": window}
    with dask.config.set(settings):
        run(marker[:CHUNK * 2, :CHUNK * 2], mask[:CHUNK * 2, :CHUNK * 2])  # warm-up
        seconds, result, log = run(marker, mask)
    first, later = log[0], log[1:]
    chunks = (SIZE // CHUNK) ** 2
    bound = 3 * first["seconds"] * math.log2(chunks)
    # Windows of one round may run side by side: the round waits for the longest.
    outside = sum(e["seconds"] - e["longest_module_seconds"] for e in log)
    line = (f"{where:8s} {name:13s} window {window or 'default':7s} {seconds:7.3f} s ({seconds / whole:6.0f} x whole "
            f"{whole * 1e3:.1f} ms), {len(log):4d} rounds; first {first['seconds'] * 1e3:6.1f} ms "
            f"{first['tasks']:5d} tasks; later per round: {np.mean([e['tasks'] for e in later] or [0]):5.1f} tasks "
            f"{np.mean([e['chunks'] for e in later] or [0]):5.1f} chunks "
            f"{np.mean([e['seconds'] for e in later] or [0]) * 1e3:6.2f} ms; outside the module {outside:6.3f} s")
    checks = [f"<= 3 x first x log2({chunks}) = {bound:.2f} s: {'met' if seconds <= bound else 'NOT met'}"]
    if goal is not None:
        checks.insert(0, f"<= {goal} s: {'met' if seconds <= goal else 'NOT met'}")
    same = np.array_equal(result, expected)
    print(line + "; " + "; ".join(checks) + f"; results {'equal' if same else 'DIFFER'}", flush=True)


def cases(where, goals):
    for name, build in CORRIDORS.items():
        mask = build()
        marker = seeded(mask)
        for window in WINDOWS:
            report(where, name, window, goals.get(name) if window is None else None, marker, mask)


def round_trip(client, repeats=20):
    """The cluster's own latency: one small task submitted and its result fetched."""
    client.submit(abs, -1).result()
    start = time.perf_counter()
    for i in range(repeats):
        client.submit(abs, -i, pure=False).result()
    return (time.perf_counter() - start) / repeats


def main():
    with dask.config.set(scheduler="threads"):
        cases("threads", {"spiral": 1.0})
    import distributed
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None, worker_dashboard_address=None,
                                  silence_logs=logging.CRITICAL) as cluster, \
            distributed.Client(cluster) as client:
        client.wait_for_workers(2, timeout=120)
        print(f"cluster  one task there and back: {round_trip(client) * 1e3:.1f} ms (a round takes two)", flush=True)
        cases("cluster", {"spiral": 5.0})


if __name__ == "__main__":
    main()
