"""The Dask functions at the edges of the whole-array contract: one-element footprints, footprints
longer than an axis, even-sized footprints across chunk seams, one-sided neighbourhoods, long
corridors through many chunks, and resampling that reads only the blocks its points need."""
import dask
import dask.array as da
import numpy as np
import pytest

import doodle_images as di
import doodle_images.dask as dd
from conftest import requires_axiswarp
from corridors import seeded, serpentine, spiral
from doodle_images import _dask_reconstruct

RNG = np.random.default_rng(23)


@pytest.mark.parametrize("footprint", [8.0, np.float64(8), np.array(8.0), np.array([[8]]), np.array([[4.0]]),
                                       np.array([4], np.uint8), 1.0, np.array([[0.0]])])
def test_a_one_element_footprint_is_the_connectivity_it_names(footprint):
    image = RNG.integers(0, 256, (9, 11), dtype=np.uint8)
    chunked = da.from_array(image, chunks=2)
    for op, whole in ((dd.dilate, di.dilate), (dd.erode, di.erode)):
        np.testing.assert_array_equal(op(chunked, footprint).compute(), whole(image, footprint))
    if np.size(footprint) == 1 and float(np.reshape(footprint, ())) in (4.0, 8.0):
        mask = serpentine(16, 4)
        result = dd.reconstruct(da.from_array(seeded(mask), chunks=2), da.from_array(mask, chunks=2), footprint)
        np.testing.assert_array_equal(result.compute(), di.reconstruct(seeded(mask), mask, footprint))
        assert (result.compute() == 150).sum() == (mask > 0).sum()


@pytest.mark.parametrize("footprint", [4, 8, np.array([[8.0]]), 6, 26, 1])
def test_a_connectivity_on_a_volume_acts_in_the_same_planes_in_either_memory_order(footprint):
    volume = RNG.integers(0, 9, (9, 8, 7)).astype(np.int16)
    marker = np.minimum(volume, RNG.integers(0, 9, volume.shape).astype(np.int16))
    fortran = np.asfortranarray(volume), np.asfortranarray(marker)
    for name, c_order, f_order in [
        ("dilate", di.dilate(volume, footprint), di.dilate(fortran[0], footprint)),
        ("erode", di.erode(volume > 4, footprint), di.erode(fortran[0] > 4, footprint)),
        ("reconstruct", di.reconstruct(marker, volume, footprint), di.reconstruct(fortran[1], fortran[0], footprint)),
        ("dask", dd.reconstruct(da.from_array(marker, chunks=(2, 3, 4)), da.from_array(volume, chunks=(2, 3, 4)),
                                footprint).compute(), di.reconstruct(fortran[1], fortran[0], footprint)),
    ]:
        np.testing.assert_array_equal(c_order, f_order, err_msg=name)


@pytest.mark.parametrize("shape, chunks, footprint", [
    ((1, 30), 4, np.ones((5, 5))),
    ((3, 10), (2, 3), np.ones((9, 1))),
    ((4, 5, 1), (3, 2, 1), np.ones((3, 3, 5))),
    ((2, 7), (1, 3), np.ones((7, 3))),
])
def test_a_footprint_longer_than_an_axis_is_cut_to_it(shape, chunks, footprint):
    image = RNG.integers(0, 100, shape).astype(np.int16)
    chunked = da.from_array(image, chunks=chunks)
    np.testing.assert_array_equal(dd.dilate(chunked, footprint).compute(), di.dilate(image, footprint))
    np.testing.assert_array_equal(dd.erode(chunked, footprint).compute(), di.erode(image, footprint))
    marker = np.minimum(image, RNG.integers(0, 100, shape).astype(np.int16))
    np.testing.assert_array_equal(dd.reconstruct(da.from_array(marker, chunks=chunks), chunked, footprint).compute(),
                                  di.reconstruct(marker, image, footprint))


# An even side puts the centre before the middle, so the footprint reaches further one way than the other.
EVEN = [np.ones((2, 2)), np.ones((4, 1)), np.ones((1, 4)), np.array([[0, 1, 0], [0, 0, 1]]), np.eye(4)[:, ::-1]]


@pytest.mark.parametrize("footprint", EVEN, ids=lambda f: "x".join(map(str, f.shape)))
def test_even_sized_footprints_reach_across_seams_on_both_sides(footprint):
    image = RNG.integers(0, 256, (13, 14), dtype=np.uint8)
    binary = RNG.random((13, 14)) < 0.5
    heights = RNG.integers(0, 5, footprint.shape).astype(float)
    chunks = ((3, 3, 4, 3), (5, 1, 4, 4))
    chunked, chunked_binary = da.from_array(image, chunks=chunks), da.from_array(binary, chunks=chunks)
    for name, got, expected in [
        ("dilate", dd.dilate(chunked, footprint), di.dilate(image, footprint)),
        ("erode", dd.erode(chunked, footprint), di.erode(image, footprint)),
        ("dilate nonflat", dd.dilate(chunked, footprint, heights), di.dilate(image, footprint, heights)),
        ("erode nonflat", dd.erode(chunked, footprint, heights), di.erode(image, footprint, heights)),
        ("dilate binary", dd.dilate(chunked_binary, footprint), di.dilate(binary, footprint)),
        ("erode packed", dd.erode(chunked_binary, footprint, packed=True), di.erode(binary, footprint)),
    ]:
        np.testing.assert_array_equal(got.compute(), expected, err_msg=name)


@pytest.mark.parametrize("footprint", [np.ones((2, 2)), np.array([[1, 1, 0]]), np.array([[0, 0, 0], [0, 1, 1], [0, 1, 1]]),
                                       np.ones((1, 1, 2))])
def test_a_one_sided_neighbourhood_is_refused_by_the_chunked_reconstruction(footprint):
    mask = da.from_array(np.full((6, 6, 2), 9, np.uint8), chunks=3)
    with pytest.raises(ValueError, match="symmetric"):
        dd.reconstruct(da.zeros_like(mask), mask, footprint)


@pytest.mark.parametrize("footprint", [np.array([[1, 0, 1]]), np.array([[1, 0], [0, 0]]), np.eye(5), np.ones((3, 1, 3))])
def test_a_symmetric_neighbourhood_of_any_size_gives_the_whole_array_result(footprint):
    mask = serpentine(24, 4)
    mask[RNG.random(mask.shape) < 0.2] = 120
    marker = np.minimum(seeded(mask), mask)
    chunks = (5, 7)
    got = dd.reconstruct(da.from_array(marker, chunks=chunks), da.from_array(mask, chunks=chunks), footprint)
    np.testing.assert_array_equal(got.compute(), di.reconstruct(marker, mask, footprint))


@pytest.mark.parametrize("window", ["64KiB", "8KiB", "1KiB"])
@pytest.mark.parametrize("corridor, connectivity", [("spiral", None), ("serpentine", 4)])
def test_a_corridor_through_64_chunks_is_followed_where_its_front_is(window, corridor, connectivity):
    mask = spiral(128, 6, 3) if corridor == "spiral" else serpentine(128, 16)
    marker = seeded(mask)
    log = []
    with dask.config.set({"array.chunk-size": window}):
        got = _dask_reconstruct.reconstruct(da.from_array(marker, chunks=16), da.from_array(mask, chunks=16),
                                            connectivity, {0: 1, 1: 1}, np.empty((0, 0), np.uint8), log=log)
        np.testing.assert_array_equal(got.compute(), di.reconstruct(marker, mask, connectivity))
    assert log[0]["chunks"] == 64
    if window == "64KiB":
        # The whole array fits one window: the first pass and one more.
        assert len(log) == 2 and log[1]["windows"] == 1
    else:
        # One front moves along the corridor: the rounds after the first pass settle the chunks around it.
        assert sum(entry["chunks"] for entry in log[1:]) <= 32 * (len(log) - 1)


def test_reconstruction_leaves_no_work_when_the_first_pass_settles_everything():
    # Rooms within chunks, walled off along the chunks' first and last rows and columns.
    mask = np.full((20, 20), 9, np.uint8)
    mask[::5, :] = mask[4::5, :] = mask[:, ::5] = mask[:, 4::5] = 0
    marker = np.zeros_like(mask)
    marker[2::5, 2::5] = 3
    log = []
    got = _dask_reconstruct.reconstruct(da.from_array(marker, chunks=5), da.from_array(mask, chunks=5),
                                        4, {0: 1, 1: 1}, np.empty((0, 0), np.uint8), log=log)
    np.testing.assert_array_equal(got.compute(), di.reconstruct(marker, mask, 4))
    assert len(log) == 1


def warp_cases():
    image = RNG.integers(0, 256, (23, 19), dtype=np.uint8)
    rows, cols = np.meshgrid(np.arange(21.0), np.arange(26.0), indexing="ij")
    angle = 0.3
    turned = np.stack([np.cos(angle) * rows - np.sin(angle) * cols + 4.37, np.sin(angle) * rows + np.cos(angle) * cols - 3.11])
    turned[0, 3, 4] = np.nan
    shifted = np.stack(np.meshgrid(np.arange(23.0) + 0.25, np.arange(19.0) - 0.625, indexing="ij"))
    far = np.stack([rows * 0.1 + 1021.3, cols * 0.1 - 2000.7])
    return image, {"turned": turned, "shifted": shifted, "far": far}


@requires_axiswarp
@pytest.mark.parametrize("pad", ["fill", "bound", "replicate", "circular", "symmetric"])
@pytest.mark.parametrize("kernel", ["nearest", "linear", "cubic", (1.3, np.linspace(1.0, 0.0, 9))],
                         ids=["nearest", "linear", "cubic", "sampled 1.3"])
def test_warp_of_a_dask_array_equals_the_whole_array_warp(kernel, pad):
    image, maps = warp_cases()
    chunked = da.from_array(image.astype(np.float64), chunks=((5, 9, 9), (4, 8, 7)))
    for name, coords in maps.items():
        got = dd.warp(chunked, da.from_array(coords, chunks=(2, 6, 11)), kernel, pad, fill=7.5)
        np.testing.assert_array_equal(got.compute(), di.warp(image.astype(np.float64), coords, kernel, pad, fill=7.5),
                                      err_msg=name)


@requires_axiswarp
def test_warp_carries_colour_planes_and_takes_numpy_points():
    rgb = RNG.integers(0, 256, (12, 10, 3), dtype=np.uint8)
    coords = np.stack(np.meshgrid(np.linspace(-2, 13, 12), np.linspace(1.5, 8.5, 10), indexing="ij"))
    got = dd.warp(da.from_array(rgb, chunks=(5, 4, 1)), coords, "cubic", "fill", fill=[10, 20, 30])
    assert got.chunks[:2] == ((5, 5, 2), (4, 4, 2))
    np.testing.assert_array_equal(got.compute(), di.warp(rgb, coords, "cubic", "fill", fill=[10, 20, 30]))


@requires_axiswarp
@pytest.mark.parametrize("scale, offset, most", [(1.0, 0.5, 9), (0.1, 3.0, 1), (0.1, 50.0, 1)])
def test_each_output_chunk_of_warp_reads_only_the_blocks_its_points_fall_in(scale, offset, most):
    image = da.zeros((64, 64), chunks=16)
    grid = np.arange(64.0) * scale + offset
    result = dd.warp(image, np.stack(np.meshgrid(grid, grid, indexing="ij")))
    layer = result.__dask_graph__().layers[result.name]
    read = [len(task[1]) for task in dict(layer).values()]
    assert len(read) == 16 and max(read) == most
