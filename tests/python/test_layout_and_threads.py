"""C-ordered arrays read in place and returned C-ordered; the thread-count setting."""
import os
import subprocess
import sys

import numpy as np
import pytest

import doodle_images as di
from doodle_images import _core

RNG = np.random.default_rng(11)
IMAGE = RNG.integers(0, 250, (23, 17, 3)).astype(np.uint8)
FOOTPRINT = np.array([[1, 0, 0], [1, 1, 0]], bool)  # lopsided, so a wrong axis order shows
HEIGHTS = np.array([[1.5, 0, 0], [2.0, -1.0, 0]])
SYMMETRIC = np.array([[1, 1, 0], [1, 1, 1], [0, 1, 1]], bool)  # same reflected, not transposed

CASES = [
    ("dilate flat 3-d", lambda a: di.dilate(a, FOOTPRINT), IMAGE),
    ("erode flat", lambda a: di.erode(a, FOOTPRINT), IMAGE[:, :, 0].copy()),
    ("dilate nonflat", lambda a: di.dilate(a, FOOTPRINT, HEIGHTS), IMAGE[:, :, 1].copy()),
    ("erode binary", lambda a: di.erode(a, FOOTPRINT), IMAGE[:, :, 2].copy() > 90),
    ("connectivity 4", lambda a: di.dilate(a, 4), IMAGE[:, :, 0].astype(np.float64)),
    ("reconstruct", lambda a: di.reconstruct(a // 2, a, SYMMETRIC), IMAGE[:, :, 0].copy()),
    ("reconstruct 8", lambda a: di.reconstruct(a // 3, a, 8), IMAGE[:, :, 1].copy()),
    ("blend", lambda a: di.blend([a, a[::-1].copy()], [0.3, 0.6], offset=2.0), IMAGE),
]


@pytest.mark.parametrize("name, operation, image", CASES, ids=[c[0] for c in CASES])
def test_c_ordered_inputs_are_read_in_place_and_give_c_ordered_equal_results(name, operation, image, monkeypatch):
    expected = operation(np.asfortranarray(image))
    passed = []
    real_call = _core.call

    def spying_call(module, *args, **kwargs):
        for a in args:
            passed.extend(b for b in (a if isinstance(a, list) else [a])
                          if isinstance(b, np.ndarray) and b.size == image.size)
        return real_call(module, *args, **kwargs)

    monkeypatch.setattr(_core, "call", spying_call)
    result = operation(np.ascontiguousarray(image))
    np.testing.assert_array_equal(result, expected)
    assert result.shape == image.shape and result.flags.c_contiguous
    assert passed and all(_core.shares_memory(a) for a in passed)


DEEP = np.zeros((3, 3, 3), bool)
DEEP[0, 1, 1] = DEEP[1, 1, 2] = DEEP[2, 2, 1] = True  # more axes than the image, lopsided
FOOTPRINT_KINDS = [("a mask of more axes", DEEP), ("a 1 x 1 array", np.ones((1, 1))), ("the number 8", 8),
                   ("a 0-d array", np.array(4.0)), ("a list", [[1, 0], [1, 1]])]


@pytest.mark.parametrize("name, footprint", FOOTPRINT_KINDS, ids=[k[0] for k in FOOTPRINT_KINDS])
def test_every_kind_of_footprint_gives_c_ordered_input_the_fortran_ordered_result(name, footprint):
    image = IMAGE[:, :, 0].copy()
    for op in (di.dilate, di.erode):
        np.testing.assert_array_equal(op(image, footprint), op(np.asfortranarray(image), footprint))


def test_the_thread_count_is_set_and_reset():
    before = di.get_num_threads()
    di.set_num_threads(2)
    assert di.get_num_threads() == 2
    di.set_num_threads(0)
    assert di.get_num_threads() == len(os.sched_getaffinity(0))
    di.set_num_threads(before)


@pytest.mark.parametrize("value, expected", [("3", 3), ("1", 1), ("0", None), ("many", None), ("", None)])
def test_the_environment_gives_the_starting_count(value, expected):
    env = dict(os.environ, DOODLE_NUM_THREADS=value)
    out = subprocess.run([sys.executable, "-c", "import doodle_images as di; print(di.get_num_threads())"],
                         env=env, capture_output=True, text=True, check=True).stdout
    assert int(out) == (expected if expected is not None else len(os.sched_getaffinity(0)))


def test_reconstruction_with_a_lopsided_connectivity_keeps_the_hosts_axis_order():
    mask = IMAGE[:, :, 0].copy()
    expected = di.reconstruct(np.asfortranarray(mask // 2), np.asfortranarray(mask), FOOTPRINT)
    np.testing.assert_array_equal(di.reconstruct(mask // 2, mask, FOOTPRINT), expected)


@pytest.mark.parametrize("dtype", ["uint8", "uint16", "float32", "float64"])
def test_the_copy_of_a_c_ordered_input_is_the_same_at_every_thread_count(dtype):
    image = RNG.integers(0, 200, (701, 529, 2)).astype(dtype)  # C-ordered: call() copies it
    before = di.get_num_threads()
    try:
        for threads in (1, 2, 3, 8):
            di.set_num_threads(threads)
            np.testing.assert_array_equal(di.call("blendsumc", [image], np.array([1.0])), image)
    finally:
        di.set_num_threads(before)
