"""Chunks with their neighbours' halo in one task each, against da.map_overlap on the same chunks."""
import dask
import dask.array as da
import numpy as np
import pytest

from doodle_images import _dask_halo

RNG = np.random.default_rng(5)


def lopsided_sum(block):
    # Each element plus its neighbours up to 2 before along axis 0 and 1 after along the last
    # axis, the array's edges clipped: a halo on the wrong side or of the wrong width shows.
    out = block.astype(np.int64)
    out[2:] += block[:-2]
    out[1:] += block[:-1]
    out[..., :-1] += block[..., 1:]
    return out


CASES = [
    ("uneven 2-d", (23, 19), ((5, 7, 3, 8), (4, 4, 11)), {0: 2, 1: 1}),
    ("chunks as wide as the halo", (12, 9), ((2, 2, 8), (1, 1, 7)), {0: 2, 1: 1}),
    ("one chunk", (7, 6), ((7,), (6,)), {0: 2, 1: 1}),
    ("halo along one axis", (10, 10), ((4, 6), (3, 3, 4)), {0: 2, 1: 0}),
    ("3-d", (9, 8, 7), ((3, 6), (2, 3, 3), (4, 3)), {0: 2, 1: 0, 2: 1}),
    ("1-d", (17,), ((5, 5, 7),), {0: 2}),
    ("a chunk thinner than the halo", (11, 8), ((1, 5, 5), (4, 4)), {0: 2, 1: 1}),
]


@pytest.mark.parametrize("name, shape, chunks, depth", CASES, ids=[c[0] for c in CASES])
def test_one_task_a_chunk_gives_what_map_overlap_gives(name, shape, chunks, depth):
    image = da.from_array(RNG.integers(0, 100, shape), chunks=chunks)
    meta = np.empty((0,) * image.ndim, np.int64)
    expected = da.map_overlap(lopsided_sum, image, depth=depth, boundary="none", dtype=np.int64, meta=meta)
    ours = _dask_halo.map_with_halo(lopsided_sum, image, depth, np.int64, meta)
    with dask.config.set(scheduler="threads"):
        np.testing.assert_array_equal(ours.compute(), expected.compute())
    assert ours.chunks == expected.chunks


def test_the_graph_holds_one_task_for_each_chunk():
    image = da.from_array(np.zeros((40, 40)), chunks=10)
    result = _dask_halo.map_with_halo(lambda b: b, image, {0: 1, 1: 1}, np.float64, np.empty((0, 0)))
    layer = result.__dask_graph__().layers[result.name]
    assert len(layer) == image.npartitions
