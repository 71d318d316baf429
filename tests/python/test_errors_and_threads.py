"""The error class, and calls from many threads at once (the GIL is released while a module runs)."""
import pickle
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import doodle_images as di


def test_module_errors_are_value_errors_with_identifier_and_message():
    with pytest.raises(ValueError) as caught:
        di.reconstruct(np.ones((2, 2)), np.zeros((2, 2)))
    e = caught.value
    assert isinstance(e, di.ModuleError)
    assert e.identifier == "Images:geofill:markerGreaterThanMask"
    assert e.message == "MARKER pixels must be <= MASK pixels."
    assert str(e) == "Images:geofill:markerGreaterThanMask: MARKER pixels must be <= MASK pixels."
    # Dask's workers send errors back pickled.
    back = pickle.loads(pickle.dumps(e))
    assert (type(back), back.identifier, back.message) == (di.ModuleError, e.identifier, e.message)


@pytest.mark.parametrize("args, identifier", [
    (("dilerode", "dilate_binary"), "Images:dilerode:tooFewInputs"),
    (("dilerode", "Dilate_binary", np.ones((2, 2), bool), 1.0, np.zeros((1, 1))), "Images:dilerode:unknownMethodString"),
    (("geofillpak", np.zeros((2, 2), np.uint8), np.zeros((2, 2))), "Images:geofill:notSameClass"),
    (("stripWeightCore", np.ones((2, 2))), "Images:stripWeight:notThreeArgs"),
    (("noSuchModule",), "pak:load:moduleNotFound"),
])
def test_each_failure_carries_the_modules_identifier(args, identifier):
    with pytest.raises(di.ModuleError) as e:
        di.call(*args)
    assert e.value.identifier == identifier and e.value.message


def test_threads_calling_different_modules_at_once_get_the_serial_results():
    rng = np.random.default_rng(3)
    image = rng.integers(0, 255, (300, 300), dtype=np.uint8)
    mask = rng.integers(0, 255, (300, 300), dtype=np.uint8)
    marker = np.minimum(mask, rng.integers(0, 255, (300, 300), dtype=np.uint8) // 4)
    tasks = [
        lambda: di.dilate(image, np.ones((5, 5))),
        lambda: di.erode(image, np.ones((3, 7))),
        lambda: di.reconstruct(marker, mask),
        lambda: di.blend([image, mask], [0.5, 0.5]),
        lambda: di.resize_rows(image, np.full((2, 150), 0.5), np.arange(300).reshape(2, 150, order="F")),
    ]
    serial = [t() for t in tasks]
    with ThreadPoolExecutor(max_workers=len(tasks)) as pool:
        for _ in range(4):
            for expected, got in zip(serial, pool.map(lambda t: t(), tasks)):
                np.testing.assert_array_equal(got, expected)


def test_another_thread_runs_while_a_module_runs():
    # With a switch interval of an hour, the waiting thread gets the GIL only when the calling
    # thread gives it up of its own accord: inside the module call, if the call releases it.
    # Calls are repeated (a fast call may end before the waiter is scheduled on a busy machine);
    # the waiter must have run inside one of them.
    image = np.asfortranarray(np.zeros((1500, 1500), np.uint8))  # borrowed: no copy before the call
    woke, ran_at, calls = threading.Event(), [], []

    def waiter():
        woke.wait()
        ran_at.append(time.perf_counter())

    thread = threading.Thread(target=waiter)
    thread.start()
    interval = sys.getswitchinterval()
    sys.setswitchinterval(3600)
    try:
        woke.set()
        for _ in range(200):
            start = time.perf_counter()
            di.call("dilerode", "dilate_gray_nonflat", image, np.ones((7, 7)), np.zeros((7, 7)))
            calls.append((start, time.perf_counter()))
            if ran_at:
                break
    finally:
        sys.setswitchinterval(interval)
    thread.join(timeout=60)
    assert ran_at and any(start < ran_at[0] < end for start, end in calls)


def test_the_benchmarks_cpp_timing_runs_each_call_and_reports_failures():
    from doodle_images import _core
    seconds = _core.time_call("dilerode", "dilate_gray_flat", np.zeros((8, 8)), 1.0, np.zeros((1, 1)), repeats=3)
    assert len(seconds) == 3 and all(s > 0 for s in seconds)
    with pytest.raises(di.ModuleError, match="tooFewInputs"):
        _core.time_call("dilerode", "dilate_gray_flat", repeats=2)
