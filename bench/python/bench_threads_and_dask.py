#!/usr/bin/python3
"""doodle_images on every core: Python threads, the call's own cost, memory order and Dask.

Run: /usr/bin/python3 bench/python/bench_threads_and_dask.py   (make bench runs it)
Finds the package in $DOODLE_BUILD/python (default: the tree's build folder). The peers,
OpenCV (cv2) and SciPy (scipy.ndimage), run in the same process and the same run; a peer that
cannot be imported shows "-".

1. Python threads each calling one module (one thread inside each call, cv2.setNumThreads(1)
   likewise), 1, 2, 4, 8 and all threads: calls per second over one thread's, ours beside
   OpenCV's, and the same calls made from C++ threads (no Python between the calls), which
   shows what the Python layer and its lock cost.
2. A 1 x 1 call from Python against the same call timed from C++ (pak::call on inputs
   converted once): goal <= 5 us over it.
3. C-ordered against Fortran-ordered input: goal C <= 1.2 x F.
4. Dask, threaded scheduler with one worker per core, on a 16384 x 16384 uint8 image in
   2048 x 2048 chunks (one thread inside each call; the workers are the parallelism): flat
   dilation 5 x 5 against da.map_overlap with cv2.dilate (goal >= 1.0) and with
   scipy.ndimage.grey_dilation (goal >= 3); nonflat 15 x 15 and reconstruction against one
   whole-array call on one thread (goal >= 0.5 x workers); the assembly of each result into
   one array. Beside each: the seconds inside the module summed over the chunks, and what
   the graph costs around a block that does nothing (ours: one task a chunk; map_overlap's).
Times are the best of a few runs: the machine is shared and its load moves the figures.
"""
import functools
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
from doodle_images import _core  # noqa: E402

try:
    import cv2
except ImportError:
    cv2 = None
try:
    import scipy.ndimage as ndimage
except ImportError:
    ndimage = None

CORES = os.cpu_count() or 1
THREAD_COUNTS = sorted({1, 2, 4, 8, CORES})
BOX3 = np.ones((3, 3))
FLAT3 = np.zeros((3, 3))


def verdict(met):
    return "met" if met else "NOT met"


def set_inner_threads(n):
    """Threads inside one call, ours and OpenCV's alike (0: each library's default)."""
    di.set_num_threads(n)
    if cv2 is not None:
        cv2.setNumThreads(n if n > 0 else -1)


def calls_per_second(fn, threads, seconds=0.25):
    """Calls per second of `threads` Python threads calling `fn` over and over, all at once."""
    counts = [0] * threads
    stop = threading.Event()
    ready = threading.Barrier(threads + 1)

    def work(slot):
        ready.wait()
        n = 0
        while not stop.is_set():
            fn()
            n += 1
        counts[slot] = n

    workers = [threading.Thread(target=work, args=(k,)) for k in range(threads)]
    for w in workers:
        w.start()
    ready.wait()
    start = time.perf_counter()
    time.sleep(seconds)
    stop.set()
    for w in workers:
        w.join()
    return sum(counts) / (time.perf_counter() - start)


def cpp_calls_per_second(args, threads, call_seconds):
    """The same for threads that each run a loop of calls in C++ (_core.time_call), outside Python."""
    repeats = max(2, int(0.2 / max(call_seconds, 1e-7)))
    workers = [threading.Thread(target=_core.time_call, args=args, kwargs={"repeats": repeats}) for _ in range(threads)]
    start = time.perf_counter()
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    return threads * repeats / (time.perf_counter() - start)


# --- 1. Python threads ---------------------------------------------------------------------

def thread_cases(size):
    rng = np.random.default_rng(1)
    u8 = rng.integers(0, 256, (size, size), dtype=np.uint8)
    f64 = u8.astype(np.float64)
    marker = np.maximum(u8.astype(np.int16) - 40, 0).astype(np.uint8)
    halves = np.array([0.5, 0.5])
    box3 = np.ones((3, 3), np.uint8)
    peer = cv2 is not None
    return [
        ("dilerode uint8 3 x 3", lambda: di.dilate(u8, BOX3), peer and (lambda: cv2.dilate(u8, box3)),
         ("dilerode", "dilate_gray_flat", u8.T, BOX3, FLAT3)),
        ("dilerode double 3 x 3", lambda: di.dilate(f64, BOX3), peer and (lambda: cv2.dilate(f64, box3)),
         ("dilerode", "dilate_gray_flat", f64.T, BOX3, FLAT3)),
        ("blendsumc 2 x uint8", lambda: di.blend([u8, u8], halves),
         peer and (lambda: cv2.addWeighted(u8, 0.5, u8, 0.5, 0.0)), ("blendsumc", [u8.T, u8.T], halves)),
        # OpenCV has no reconstruction.
        ("geofillpak uint8", lambda: di.reconstruct(marker, u8), None, ("geofillpak", marker.T, u8.T)),
    ]


def threads_table(size=1024):
    set_inner_threads(1)
    print(f"\n1. Python threads calling one module, {size}^2, one thread inside each call (OpenCV too)")
    print("   calls per second over one thread's; 'C++' is the same calls from C++ threads, no Python between")
    print(f"{'case':24s} {'threads':>7s} {'ours/s':>9s} {'ours':>6s} {'OpenCV':>7s} {'C++':>6s} {'ours/OpenCV calls':>18s}")
    for name, ours, peer, raw in thread_cases(size):
        one = calls_per_second(ours, 1)
        peer_one = calls_per_second(peer, 1) if peer else 0.0
        cpp_seconds = min(_core.time_call(*raw, repeats=20))
        cpp_one = cpp_calls_per_second(raw, 1, cpp_seconds)
        for n in THREAD_COUNTS:
            rate = one if n == 1 else calls_per_second(ours, n)
            peer_rate = peer_one if n == 1 else calls_per_second(peer, n) if peer else 0.0
            cpp = cpp_one if n == 1 else cpp_calls_per_second(raw, n, cpp_seconds)
            peer_text = f"{peer_rate / peer_one:6.2f}x" if peer else f"{'-':>7s}"
            versus = f"{rate / peer_rate:17.2f}x" if peer else f"{'-':>18s}"
            print(f"{name:24s} {n:7d} {rate:9.0f} {rate / one:5.2f}x {peer_text} {cpp / cpp_one:5.2f}x {versus}")
        # What Python adds to each call runs under the interpreter lock, one thread at a time,
        # so Python threads reach at most (call time) / (time added) calls at once.
        added = max(1.0 / one - cpp_seconds, 1e-9)
        print(f"{'':24s} one call {1e6 / one:.1f} us, {added * 1e6:.1f} us of it in Python: "
              f"at most {1.0 / one / added:.1f}x from Python threads; {fresh_result_cost(raw)}")
    set_inner_threads(0)


def fresh_result_cost(raw, alive=32):
    """A call whose result cannot take a block an earlier result gave back (many results
    alive at once, as with many threads) against one that can."""
    kept = [_core.call(*raw) for _ in range(alive // 2)]
    start = time.perf_counter()
    kept += [_core.call(*raw) for _ in range(alive // 2)]
    fresh = (time.perf_counter() - start) / (alive // 2)
    del kept
    reused = per_call(lambda: _core.call(*raw), 20)
    return f"a call with {alive} results alive {fresh * 1e6:.0f} us, with its result dropped {reused * 1e6:.0f} us"


# --- 2. Call overhead ----------------------------------------------------------------------

def overhead_table(repeats=3000):
    tiny = np.zeros((1, 1))
    one, flat = np.ones((1, 1)), np.zeros((1, 1))
    args = ("dilerode", "dilate_gray_flat", tiny, one, flat)
    cpp = min(_core.time_call(*args, repeats=repeats))
    raw = per_call(lambda: di.call(*args), repeats)
    friendly = per_call(lambda: di.dilate(tiny, one), repeats)
    print("\n2. A 1 x 1 dilation: the call from Python over pak::call timed in C++ on the same inputs (goal <= 5 us)")
    print(f"   C++ pak::call {cpp * 1e6:.2f} us")
    for label, seconds in (("di.call()", raw), ("di.dilate()", friendly)):
        over = (seconds - cpp) * 1e6
        print(f"   {label:12s} {seconds * 1e6:6.2f} us, {over:5.2f} us over C++: {verdict(over <= 5.0)}")


# --- 3. Memory order -----------------------------------------------------------------------

def order_table():
    print("\n3. C-ordered over Fortran-ordered input, 3 x 3 dilation, all threads (goal C <= 1.2 x F)")
    for size, repeats in ((256, 300), (16384, 3)):
        c_order = np.random.default_rng(2).integers(0, 256, (size, size), dtype=np.uint8)
        f_order = np.asfortranarray(c_order)
        c = per_call(lambda: di.dilate(c_order, BOX3), repeats)
        f = per_call(lambda: di.dilate(f_order, BOX3), repeats)
        print(f"   {size}^2 uint8: C {c * 1e3:9.3f} ms, F {f * 1e3:9.3f} ms, C/F {c / f:5.2f}: {verdict(c <= 1.2 * f)}")


# --- 4. Dask -------------------------------------------------------------------------------

def _wave(n, period):
    return np.round(59.5 + 59.5 * np.sin(np.arange(n) * (2 * np.pi / period))).astype(np.uint8)


def test_image(size):
    """A smooth uint8 landscape with noise: hills to reconstruct, edges to dilate."""
    rng = np.random.default_rng(3)
    image = _wave(size, 1531)[:, None] + _wave(size, 977)[None, :]
    image += rng.integers(0, 16, (size, size), dtype=np.uint8)
    return image


class Dask:
    """Runs graphs on the threaded scheduler with one worker per core, as the benchmark's figures."""

    def __init__(self):
        import dask
        self.dask = dask

    def persist(self, array):
        (result,) = self.dask.persist(array, scheduler="threads", num_workers=CORES)
        return result

    def seconds(self, make, repeats):
        """Best seconds to compute the chunks of `make()` (a new graph each time), and the last result."""
        times = []
        for _ in range(repeats):
            graph = make()
            start = time.perf_counter()
            result = self.persist(graph)
            times.append(time.perf_counter() - start)
        return min(times), result

    def assemble(self, chunks, repeats=3):
        """Best seconds to join computed chunks into one NumPy array, and the array. (The first
        joins of a run also pay for the process's first touch of that much memory.)"""
        times = []
        for _ in range(repeats):
            start = time.perf_counter()
            whole = chunks.compute(scheduler="threads", num_workers=CORES)
            times.append(time.perf_counter() - start)
        return min(times), whole


def timed_blocks(fn, log):
    """`fn` on each block, its seconds appended to `log` (list.append is atomic)."""
    def block(b):
        start = time.perf_counter()
        out = fn(b)
        log.append(time.perf_counter() - start)
        return out
    return block


def halo_graph(block, chunked, depth):
    """The graph doodle_images.dask builds around a block function (one task a chunk)."""
    from doodle_images import _dask_halo
    return _dask_halo.map_with_halo(block, chunked, {0: depth, 1: depth}, chunked.dtype, np.empty((0, 0), chunked.dtype))


def inside_module(run, chunked, block, depth):
    """One more run of the same overlap with each block timed: the seconds inside the calls,
    summed, and how many workers were inside a call on average during that run."""
    log = []
    graph = halo_graph(timed_blocks(block, log), chunked, depth)
    start = time.perf_counter()
    run.persist(graph)
    wall = time.perf_counter() - start
    return (f"a timed run: {wall:.3f} s, inside the calls {sum(log):.3f} s summed over {len(log)} chunks "
            f"= {sum(log) / wall:.1f} of {CORES} workers on average")


def row_order(chunks):
    """How a result's first chunk lies in memory: rows in C order (as NumPy joins fastest) or not."""
    block = chunks.blocks[(0,) * chunks.ndim].compute()
    return "rows C-ordered" if block.strides[-1] == block.itemsize else f"strides {block.strides}"


def dask_flat(run, chunked, reference):
    import dask.array as da
    import doodle_images.dask as dd
    box5 = np.ones((5, 5))
    overlap = lambda block: lambda: da.map_overlap(block, chunked, depth=2, boundary="none", dtype=np.uint8)
    ours, ours_result = run.seconds(lambda: dd.dilate(chunked, box5), 3)
    assembly, whole = run.assemble(ours_result)
    same = np.array_equal(whole, reference(box5))
    del whole
    floor, _ = run.seconds(overlap(lambda b: b), 3)
    own_floor, _ = run.seconds(lambda: halo_graph(lambda b: b, chunked, 2), 3)
    print(f"   flat 5 x 5 dilation: ours {ours:.3f} s (results {'equal' if same else 'DIFFER'} to the whole-array call); "
          f"{inside_module(run, chunked, functools.partial(di.dilate, footprint=box5), 2)}; "
          f"around a block that does nothing: our graph {own_floor:.3f} s, map_overlap's {floor:.3f} s")
    print(f"   assembly of our result: {assembly:.3f} s, chunks {row_order(ours_result)}")
    peers = []
    if cv2 is not None:
        kernel = np.ones((5, 5), np.uint8)
        peers.append(("map_overlap(cv2.dilate)", overlap(lambda b: cv2.dilate(b, kernel)), 1.0))
    if ndimage is not None:
        peers.append(("map_overlap(scipy grey_dilation)", overlap(lambda b: ndimage.grey_dilation(b, size=(5, 5))), 3.0))
    for name, make, goal in peers:
        seconds, result = run.seconds(make, 2)
        assembly, _ = run.assemble(result)
        print(f"   {name:34s} {seconds:.3f} s, assembly {assembly:.3f} s ({row_order(result)}); ours {seconds / ours:5.2f}x its speed "
              f"(goal >= {goal}): {verdict(seconds / ours >= goal)}")
    set_inner_threads(0)
    default, _ = run.seconds(lambda: dd.dilate(chunked, box5), 3)
    set_inner_threads(1)
    print(f"   the same with each call on all threads (the default): ours {default:.3f} s")


def dask_nonflat(run, image, chunked):
    import doodle_images.dask as dd
    box15 = np.ones((15, 15))
    offsets = np.arange(15) - 7
    heights = -np.round((offsets[:, None] ** 2 + offsets[None, :] ** 2) / 8.0)
    # Nonflat dilation costs the same for every pixel, so a quarter of the rows times four is the
    # whole-array call's time without its ten seconds.
    quarter = np.ascontiguousarray(image[: image.shape[0] // 4])
    start = time.perf_counter()
    di.dilate(quarter, box15, heights)
    one_thread = 4 * (time.perf_counter() - start)
    del quarter
    ours, _ = run.seconds(lambda: dd.dilate(chunked, box15, heights), 2)
    goal = 0.5 * CORES
    print(f"   nonflat 15 x 15 dilation: ours {ours:.3f} s, one whole-array call on one thread {one_thread:.3f} s "
          f"(a quarter of the rows x 4): {one_thread / ours:5.2f}x (goal >= {goal:.1f}): {verdict(one_thread / ours >= goal)}; "
          f"{inside_module(run, chunked, functools.partial(di.dilate, footprint=box15, heights=heights), 7)}")


def dask_reconstruct(run, image, chunked):
    from doodle_images import _dask_reconstruct, _footprint
    marker = np.maximum(image, 40) - 40
    start = time.perf_counter()
    expected = di.reconstruct(marker, image)
    one_thread = time.perf_counter() - start
    markers = run.persist(run.dask.array.from_array(marker, chunks=chunked.chunks).map_blocks(np.ascontiguousarray))
    del marker
    meta = np.empty((0, 0), np.uint8)
    times, logs = [], []
    for _ in range(2):
        log = []
        start = time.perf_counter()
        result = _dask_reconstruct.reconstruct(markers, chunked, None, _footprint.reach(None, image.shape), meta, log=log)
        times.append(time.perf_counter() - start)
        logs.append(log)
    ours = min(times)
    log = logs[times.index(ours)]
    assembly, whole = run.assemble(result)
    same = np.array_equal(whole, expected)
    inside = sum(e["module_seconds"] for e in log)
    goal = 0.5 * CORES
    print(f"   reconstruction: ours {ours:.3f} s ({len(log)} rounds, results {'equal' if same else 'DIFFER'}), "
          f"one whole-array call on one thread {one_thread:.3f} s: {one_thread / ours:5.2f}x (goal >= {goal:.1f}): "
          f"{verdict(one_thread / ours >= goal)}; inside the calls {inside:.3f} s summed = {inside / ours:.1f} of "
          f"{CORES} workers on average; assembly {assembly:.3f} s")
    # A round waits for its longest window, so few windows in a round leave workers idle.
    for number, e in enumerate(log):
        print(f"      round {number}: {e['windows']:3d} windows, {e['seconds']:.3f} s, inside the calls "
              f"{e['module_seconds']:.3f} s summed, longest window {e['longest_module_seconds']:.3f} s")


def dask_table(size=16384, chunk=2048):
    try:
        import dask.array as da
    except ImportError:
        print("\n4. Dask: not installed")
        return
    run = Dask()
    image = test_image(size)
    print(f"\n4. Dask on {size}^2 uint8, {chunk}^2 chunks, threaded scheduler with {CORES} workers, one thread inside each call")
    set_inner_threads(1)
    chunked = run.persist(da.from_array(image, chunks=chunk).map_blocks(np.ascontiguousarray))
    di.set_num_threads(0)
    reference = lambda footprint: di.dilate(image, footprint)
    di.set_num_threads(1)
    dask_flat(run, chunked, reference)
    dask_nonflat(run, image, chunked)
    di.set_num_threads(1)
    dask_reconstruct(run, image, chunked)
    set_inner_threads(0)


def main():
    print(f"{CORES} cores; OpenCV {cv2.__version__ if cv2 else 'missing'}, SciPy ndimage {'present' if ndimage else 'missing'}")
    threads_table()
    overhead_table()
    order_table()
    dask_table()


if __name__ == "__main__":
    main()
