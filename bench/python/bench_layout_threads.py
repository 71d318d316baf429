#!/usr/bin/python3
"""C-ordered arrays and Python threads, from one run.

Run: /usr/bin/python3 bench/python/bench_layout_threads.py   (make bench runs it)
Finds the package in $DOODLE_BUILD/python (default: the tree's build folder).

1. A 3 x 3 dilation of a C-ordered uint8 image (read in place on the reversed axes) against the
   same image Fortran-ordered, 256^2 and 16384^2: the ratio C / Fortran (goal <= 1.2).
2. Python threads each calling dilate on a 1024^2 uint8 image (GIL released, one thread
   inside each call), calls per second against one thread, with OpenCV's cv2.dilate in the same
   threads (cv2.setNumThreads(1)) beside it.
The machine may be shared: figures move with its load.
"""
import os
import pathlib
import sys
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(pathlib.Path(os.environ.get("DOODLE_BUILD", ROOT / "build")).resolve() / "python"))

import numpy as np  # noqa: E402

import doodle_images as di  # noqa: E402
from bench_doodle_images import per_call  # noqa: E402  (this folder is on the path of its scripts)

FOOTPRINT = np.ones((3, 3), bool)


def pattern(size):
    r = np.arange(size, dtype=np.int64)[:, None]
    c = np.arange(size, dtype=np.int64)[None, :]
    return ((((7919 * r + 104729 * c) ^ (r * c)) & 255).astype(np.uint8))


def layout_table():
    print("1. dilate 3x3 uint8: C-ordered / Fortran-ordered time (goal <= 1.2)")
    for size, repeats in ((256, 2000), (16384, 3)):
        c_ordered = pattern(size)
        fortran = np.asfortranarray(c_ordered)
        for threads in (1, di.get_num_threads()):
            previous = di.get_num_threads()
            di.set_num_threads(threads)
            tc = per_call(lambda: di.dilate(c_ordered, FOOTPRINT), repeats)
            tf = per_call(lambda: di.dilate(fortran, FOOTPRINT), repeats)
            di.set_num_threads(previous)
            print(f"   {size:5d}^2, {threads:2d} thread(s): C {tc * 1e3:9.3f} ms  Fortran {tf * 1e3:9.3f} ms"
                  f"  ratio {tc / tf:5.2f}")
        del c_ordered, fortran


def calls_per_second(threads, call, seconds=0.5):
    counts = [0] * threads
    stop = threading.Event()

    def work(k):
        while not stop.is_set():
            call()
            counts[k] += 1

    workers = [threading.Thread(target=work, args=(k,)) for k in range(threads)]
    start = time.perf_counter()
    for w in workers:
        w.start()
    time.sleep(seconds)
    stop.set()
    for w in workers:
        w.join()
    return sum(counts) / (time.perf_counter() - start)


def threads_table():
    try:
        import cv2
    except ImportError:
        cv2 = None
    image = np.asfortranarray(pattern(1024))
    c_image = pattern(1024)
    kernel = np.ones((3, 3), np.uint8)
    previous = di.get_num_threads()
    di.set_num_threads(1)
    if cv2 is not None:
        cv2.setNumThreads(1)
    print("2. Python threads calling at once (one thread inside each call): calls/s and ratio to 1 thread")
    cores = len(os.sched_getaffinity(0))
    base_ours = base_cv = None
    for n in sorted({1, 2, 4, 8, cores}):
        ours = calls_per_second(n, lambda: di.dilate(image, FOOTPRINT))
        base_ours = base_ours or ours
        line = f"   {n:2d} threads: ours {ours:10.0f}/s ({ours / base_ours:5.2f}x)"
        if cv2 is not None:
            peer = calls_per_second(n, lambda: cv2.dilate(c_image, kernel))
            base_cv = base_cv or peer
            line += f"   cv2.dilate {peer:10.0f}/s ({peer / base_cv:5.2f}x)   ours/peer speed {ours / peer:5.2f}"
        print(line)
    di.set_num_threads(previous)


def main():
    print(f"cores {len(os.sched_getaffinity(0))}, load average {os.getloadavg()}")
    layout_table()
    threads_table()


if __name__ == "__main__":
    main()
