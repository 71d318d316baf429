"""The Dask functions against the whole-array call, on arrays split into uneven chunks: with
the threaded scheduler, and on a cluster of two worker processes on the loopback address."""
import logging
import sys

import dask
import dask.array as da
import numpy as np
import pytest
from scipy import ndimage

import doodle_images as di
import doodle_images.dask as dd

RNG = np.random.default_rng(11)
CHUNKS_2D = ((5, 1, 9, 2, 13), (7, 3, 11, 4))  # 30 x 25, some chunks thinner than the halo
IMAGE = RNG.integers(0, 256, (30, 25), dtype=np.uint8)
BINARY = RNG.random((30, 25)) < 0.4
FOOTPRINT = np.array([[1, 0, 0, 1, 0], [0, 1, 1, 0, 0], [1, 0, 1, 1, 1], [0, 0, 0, 0, 1], [0, 1, 0, 0, 0]], bool)


def maze(shape):
    """A mask with long winding paths that cross chunk borders many times, and a marker seeded at one end."""
    mask = np.zeros(shape, np.uint8)
    mask[::4, :] = 200
    mask[:, 0] = 200
    mask[2::8, -1] = mask[2::8, -2] = 0
    for r in range(0, shape[0], 8):
        mask[r:r + 5, -1] = 200
    for r in range(4, shape[0], 8):
        mask[r:r + 5, 0] = 200
    marker = np.zeros_like(mask)
    marker[0, 0] = 150
    return marker, np.maximum(mask, marker)


def cases(maze_chunks):
    """(name, dask result builder, whole-array result builder), each on its own arrays."""
    image, binary = da.from_array(IMAGE, chunks=CHUNKS_2D), da.from_array(BINARY, chunks=CHUNKS_2D)
    heights = RNG.integers(0, 9, FOOTPRINT.shape).astype(float)
    volume = RNG.integers(-50, 50, (9, 8, 7)).astype(np.int16)
    volume_chunks = ((2, 7), (5, 3), (1, 4, 2))
    rgb = RNG.integers(0, 256, (30, 25, 3), dtype=np.uint8)
    palette = RNG.random((6, 3))
    weights = RNG.random((3, 12))
    indices = RNG.integers(0, 30, (3, 12))
    marker, mask = maze((41, 23))
    images = [RNG.integers(0, 256, (30, 25), dtype=np.uint8) for _ in range(3)]
    rows, cols = np.meshgrid(np.arange(27.0), np.arange(31.0), indexing="ij")
    turned = np.stack([0.9 * rows - 0.3 * cols + 5.2, 0.3 * rows + 0.9 * cols - 2.6])
    return [
        ("dilate flat", lambda: dd.dilate(image, FOOTPRINT), lambda: di.dilate(IMAGE, FOOTPRINT)),
        ("erode flat", lambda: dd.erode(image, FOOTPRINT), lambda: di.erode(IMAGE, FOOTPRINT)),
        ("dilate nonflat", lambda: dd.dilate(image, FOOTPRINT, heights), lambda: di.dilate(IMAGE, FOOTPRINT, heights)),
        ("erode nonflat", lambda: dd.erode(image, FOOTPRINT, heights), lambda: di.erode(IMAGE, FOOTPRINT, heights)),
        ("dilate binary", lambda: dd.dilate(binary, FOOTPRINT), lambda: di.dilate(BINARY, FOOTPRINT)),
        ("erode packed", lambda: dd.erode(binary, FOOTPRINT, packed=True), lambda: di.erode(BINARY, FOOTPRINT)),
        ("dilate line", lambda: dd.dilate(image, np.ones((1, 9))), lambda: di.dilate(IMAGE, np.ones((1, 9)))),
        ("erode 3-d", lambda: dd.erode(da.from_array(volume, chunks=volume_chunks), 26), lambda: di.erode(volume, 26)),
        ("reconstruct", lambda: dd.reconstruct(da.from_array(marker, chunks=maze_chunks),
                                                 da.from_array(mask, chunks=maze_chunks)),
         lambda: di.reconstruct(marker, mask)),
        ("reconstruct 4", lambda: dd.reconstruct(da.from_array(marker, chunks=maze_chunks), mask, 4),
         lambda: di.reconstruct(marker, mask, 4)),
        ("blend", lambda: dd.blend([da.from_array(a, chunks=CHUNKS_2D) for a in images], [0.3, 0.3, 0.4], offset=2.0),
         lambda: di.blend(images, [0.3, 0.3, 0.4], offset=2.0)),
        ("dither", lambda: dd.dither(da.from_array(rgb, chunks=(7, 9, 1)), palette, qm=5, qe=3),
         lambda: di.dither(rgb, palette, qm=5, qe=3)),
        ("resize_rows", lambda: dd.resize_rows(da.from_array(IMAGE, chunks=CHUNKS_2D), weights, indices),
         lambda: di.resize_rows(IMAGE, weights, indices)),
        ("warp", lambda: dd.warp(image, da.from_array(turned, chunks=(2, 9, 7)), "cubic", "symmetric"),
         lambda: di.warp(IMAGE, turned, "cubic", "symmetric")),
    ]


def check_all(maze_chunks):
    for name, chunked, whole in cases(maze_chunks):
        expected = whole()
        got = chunked().compute()
        assert got.dtype == expected.dtype, name
        np.testing.assert_array_equal(got, expected, err_msg=name)


def test_the_maze_needs_many_rounds_of_halo_exchange():
    marker, mask = maze((41, 23))
    once = ndimage.grey_dilation(marker, size=3)
    result = di.reconstruct(marker, mask)
    assert result[-1].max() == 150 and once[-1].max() == 0


def test_threaded_scheduler_gives_the_whole_array_results():
    with dask.config.set(scheduler="threads"):
        check_all(maze_chunks=(5, 4))


def test_dither_with_diffusion_and_mismatched_images_are_refused():
    rgb = da.zeros((4, 4, 3), dtype=np.uint8, chunks=2)
    with pytest.raises(ValueError):
        dd.dither(rgb, [[0, 0, 0], [1, 1, 1]], qm=5, qe=8)
    with pytest.raises(ValueError):
        dd.blend([da.zeros((4, 4), chunks=2), da.zeros((4, 5), chunks=2)], [1.0, 1.0])


def test_module_errors_reach_the_caller_from_a_chunk():
    marker = da.from_array(np.ones((6, 6)), chunks=3)
    with pytest.raises(di.ModuleError) as e:
        dd.reconstruct(marker, np.zeros((6, 6)))
    assert e.value.identifier == "Images:geofill:markerGreaterThanMask"


def test_a_cluster_of_two_worker_processes_gives_the_whole_array_results():
    import distributed  # installed with the rest: a missing package fails the test
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None, worker_dashboard_address=None,
                                  silence_logs=logging.CRITICAL) as cluster, \
            distributed.Client(cluster, timeout="60s") as client:
        client.wait_for_workers(2, timeout=60)
        # Fewer, larger chunks for the maze here: every round of halo exchange is a trip to the cluster.
        check_all(maze_chunks=(11, 9))
        # The work ran in the worker processes: both loaded the extension.
        loaded = client.run(lambda: "doodle_images._core" in sys.modules)
        assert len(loaded) == 2 and all(loaded.values())
        marker = da.from_array(np.ones((6, 6)), chunks=3)
        with pytest.raises(di.ModuleError) as e:
            dd.reconstruct(marker, np.zeros((6, 6)))
        assert e.value.identifier == "Images:geofill:markerGreaterThanMask"
