"""Dilation, erosion and reconstruction against SciPy and scikit-image on the same arrays.

The convention, once: a NumPy array is the host array of the same shape element for element,
so the peers take the very arrays the modules get. A footprint's centre is (n - 1) // 2 here and
n // 2 for the peers, which agree for odd sizes, so the footprints are odd-sized (and
asymmetric, to catch a missing or doubled reflection). Pixels outside the image take no part
here; the peers are told so with the identity value as their border.
"""
import numpy as np
import pytest
from scipy import ndimage
from skimage import morphology

import doodle_images as di

RNG = np.random.default_rng(17)
SHAPES = [(23, 31), (1, 17), (9, 8, 5)]


def footprints(ndim):
    yield np.ones((3,) * ndim, bool)
    fp = RNG.random((3, 5) + (3,) * (ndim - 2)) < 0.5
    fp.flat[0] = True
    yield fp
    yield ndimage.generate_binary_structure(ndim, 1)


def gray(shape, dtype):
    info = np.iinfo(dtype) if np.dtype(dtype).kind in "iu" else None
    if info is None:
        return (RNG.standard_normal(shape) * 100).astype(dtype)
    return RNG.integers(info.min, info.max, size=shape, endpoint=True, dtype=dtype)


def extremes(dtype):
    if np.dtype(dtype).kind == "f":
        return -np.inf, np.inf
    info = np.iinfo(dtype)
    return info.min, info.max


@pytest.mark.parametrize("shape", SHAPES)
def test_binary_dilation_and_erosion_match_scipy(shape):
    image = RNG.random(shape) < 0.3
    for fp in footprints(len(shape)):
        np.testing.assert_array_equal(di.dilate(image, fp), ndimage.binary_dilation(image, fp, border_value=0))
        np.testing.assert_array_equal(di.erode(image, fp), ndimage.binary_erosion(image, fp, border_value=1))


@pytest.mark.parametrize("dtype", ["uint8", "int16", "uint32", "float32", "float64"])
@pytest.mark.parametrize("shape", SHAPES)
def test_flat_grayscale_dilation_and_erosion_match_scipy(dtype, shape):
    image = gray(shape, dtype)
    low, high = extremes(dtype)
    for fp in footprints(len(shape)):
        expected = ndimage.grey_dilation(image, footprint=fp, mode="constant", cval=low)
        np.testing.assert_array_equal(di.dilate(image, fp), expected)
        expected = ndimage.grey_erosion(image, footprint=fp, mode="constant", cval=high)
        np.testing.assert_array_equal(di.erode(image, fp), expected)


def test_line_footprints_match_scipy():
    # Long runs along one axis take the modules' line path.
    image = gray((40, 37), "int16")
    for fp in [np.ones((1, 9), bool), np.ones((7, 1), bool), np.array([[1, 1, 1, 1, 0, 0, 0]], bool)]:
        low, high = extremes("int16")
        np.testing.assert_array_equal(di.dilate(image, fp), ndimage.grey_dilation(image, footprint=fp, mode="constant", cval=low))
        np.testing.assert_array_equal(di.erode(image, fp), ndimage.grey_erosion(image, footprint=fp, mode="constant", cval=high))


def test_nonflat_dilation_and_erosion_match_scipy():
    image = gray((21, 19), "float64")
    fp = np.ones((3, 5), bool)
    heights = RNG.integers(-3, 4, size=fp.shape).astype(float)
    expected = ndimage.grey_dilation(image, footprint=fp, structure=heights, mode="constant", cval=-np.inf)
    np.testing.assert_array_equal(di.dilate(image, fp, heights), expected)
    expected = ndimage.grey_erosion(image, footprint=fp, structure=heights, mode="constant", cval=np.inf)
    np.testing.assert_array_equal(di.erode(image, fp, heights), expected)


@pytest.mark.parametrize("dtype", ["uint8", "int32", "float64"])
def test_reconstruction_matches_scikit_image(dtype):
    mask = np.abs(gray((30, 26), dtype)) % 50
    marker = np.zeros_like(mask)
    seeds = RNG.integers(0, mask.size, 6)
    marker.flat[seeds] = mask.flat[seeds]
    expected = morphology.reconstruction(marker, mask, method="dilation")
    np.testing.assert_array_equal(di.reconstruct(marker, mask), expected.astype(dtype))
    cross = ndimage.generate_binary_structure(2, 1)
    expected = morphology.reconstruction(marker, mask, method="dilation", footprint=cross)
    np.testing.assert_array_equal(di.reconstruct(marker, mask, 4), expected.astype(dtype))
    np.testing.assert_array_equal(di.reconstruct(marker, mask, cross), expected.astype(dtype))


def test_reconstruction_in_three_dimensions_and_of_bool_images():
    mask = RNG.random((8, 9, 7)) < 0.6
    marker = np.zeros_like(mask)
    marker[4, 4, 3] = mask[4, 4, 3] = True
    expected = morphology.reconstruction(marker.astype(np.uint8), mask.astype(np.uint8)).astype(bool)
    np.testing.assert_array_equal(di.reconstruct(marker, mask), expected)
    expected = morphology.reconstruction(marker.astype(np.uint8), mask.astype(np.uint8),
                                         footprint=ndimage.generate_binary_structure(3, 1)).astype(bool)
    np.testing.assert_array_equal(di.reconstruct(marker, mask, 6), expected)


def test_packed_binary_methods_equal_the_plain_binary_ones():
    for rows in (1, 31, 32, 33, 70):
        image = RNG.random((rows, 13)) < 0.5
        for fp in list(footprints(2)) + [4, 8, 1]:
            np.testing.assert_array_equal(di.dilate(image, fp, packed=True), di.dilate(image, fp))
            np.testing.assert_array_equal(di.erode(image, fp, packed=True), di.erode(image, fp))
    with pytest.raises(ValueError):
        di.dilate(np.zeros((4, 4), np.uint8), 1, packed=True)
