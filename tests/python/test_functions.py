"""blend, dither, resize_rows and warp against plain NumPy (and SciPy) on small arrays."""
import numpy as np
import pytest
from scipy import ndimage

import doodle_images as di
from conftest import requires_axiswarp

RNG = np.random.default_rng(5)


def round_half_away(v):
    return np.sign(v) * np.floor(np.abs(v) + 0.5)


@pytest.mark.parametrize("dtype, out", [("uint8", None), ("int16", "int8"), ("float32", "double"), ("bool", "uint16"),
                                        ("uint32", "float32")])
def test_blend_is_the_rounded_saturated_weighted_sum(dtype, out):
    images = [RNG.integers(0, 200, (7, 5)).astype(dtype) for _ in range(3)]
    weights, offset = [0.75, -1.5, 2.25], 3.5
    v = sum(w * a.astype(float) for w, a in zip(weights, images)) + offset
    target = np.dtype(out if out not in (None, "double") else (dtype if out is None else "float64"))
    if target.kind in "iu":
        info = np.iinfo(target)
        expected = np.clip(round_half_away(v), info.min, info.max).astype(target)
    else:
        expected = v.astype(target)
    result = di.blend(images, weights, offset=offset, dtype=out)
    assert result.dtype == target
    np.testing.assert_array_equal(result, expected)


def test_blend_keeps_the_images_shape_and_reports_mismatches():
    a = np.ones((2, 3, 4), np.uint8)
    assert di.blend([a], [2.0]).shape == (2, 3, 4)
    with pytest.raises(di.ModuleError) as e:
        di.blend([a, a.astype(np.int8)], [1.0, 1.0])
    assert e.value.identifier == "Images:blendsum:mismatchedArrayClass"
    with pytest.raises(di.ModuleError) as e:
        di.blend([a > 0], [1.0])
    assert e.value.identifier == "Images:blendsumc:unsuppDataType"


def palette(n):
    return RNG.random((n, 3))


def test_dither_without_diffusion_takes_the_nearest_entry_of_each_cell():
    rgb = RNG.integers(0, 256, (9, 11, 3), dtype=np.uint8)
    colours = np.array([[0, 0, 0], [1, 1, 1], [1, 0, 0], [0, 0, 1]], float)
    qm = 4
    indices = di.dither(rgb, colours, qm=qm, qe=qm - 1)
    assert indices.shape == (9, 11) and indices.dtype == np.uint8
    # Cell centres in qm-bit units, against the colours in the same units.
    side = 2**qm
    cell = (rgb.astype(int) * (side - 1) / 255 + 0.5).astype(int)
    centre = cell + 0.5
    levels = (colours * (side - 1) + 0.5).astype(int)
    d = ((centre[:, :, None, :] - levels[None, None, :, :]) ** 2).sum(axis=3)
    np.testing.assert_array_equal(indices, d.argmin(axis=2))


def test_dither_with_diffusion_mixes_black_and_white_for_mid_gray():
    gray = np.full((16, 16), 128, np.uint8)
    indices = di.dither(gray, [[0, 0, 0], [1, 1, 1]], qm=5, qe=8)
    assert 0.4 < indices.mean() < 0.6
    assert di.dither(gray, palette(257)).dtype == np.uint16
    with pytest.raises(di.ModuleError) as e:
        di.dither(gray.astype(np.int16), [[0, 0, 0], [1, 1, 1]])
    assert e.value.identifier == "Images:errspread:imageExpectedUINT8"


@pytest.mark.parametrize("shape", [(6,), (6, 4), (6, 4, 3)])
def test_resize_rows_is_the_weighted_sum_of_the_chosen_rows(shape):
    image = RNG.standard_normal(shape)
    weights = RNG.standard_normal((3, 5))
    indices = RNG.integers(0, shape[0], (3, 5))
    expected = np.einsum("tj,tj...->j...", weights, image[indices])
    result = di.resize_rows(image, weights, indices)
    assert result.shape == (5,) + shape[1:]
    np.testing.assert_allclose(result, expected, rtol=0, atol=1e-12)


def test_resize_rows_refuses_rows_outside_the_image():
    with pytest.raises(di.ModuleError) as e:
        di.resize_rows(np.ones((4, 2)), [[1.0]], [[4]])
    assert e.value.identifier == "Images:stripWeight:indexOutOfRange"
    with pytest.raises(ValueError):
        di.resize_rows(np.ones((4, 2)), [[1.0]], np.array([[2**32 + 1]]))
    with pytest.raises(TypeError):
        di.resize_rows(np.ones((4, 2)), [[1.0]], [[1.0]])


@requires_axiswarp
@pytest.mark.parametrize("dtype", ["uint8", "int16", "float32", "float64", "complex128", "bool"])
def test_warp_at_the_pixel_centres_is_the_identity(dtype):
    image = (RNG.integers(0, 2, (5, 7, 3)) if dtype == "bool" else RNG.integers(-9, 90, (5, 7, 3))).astype(dtype)
    coords = np.indices((5, 7)).astype(float)
    for kernel in ("nearest", "linear", "cubic"):
        out = di.warp(image, coords, kernel=kernel)
        assert out.dtype == image.dtype and out.shape == image.shape
        np.testing.assert_allclose(out, image, atol=1e-9)


@requires_axiswarp
def test_warp_linear_interpolation_matches_scipy_inside_the_image():
    image = RNG.standard_normal((12, 10))
    coords = np.stack([RNG.uniform(0, 11, (6, 8)), RNG.uniform(0, 9, (6, 8))])
    expected = ndimage.map_coordinates(image, coords, order=1)
    np.testing.assert_allclose(di.warp(image, coords), expected, atol=1e-12)


@requires_axiswarp
def test_warp_pads_and_fills_per_plane():
    image = np.arange(12.0).reshape(4, 3, 1) * np.array([1.0, 10.0])  # (4, 3, 2)
    outside = np.array([[[-5.0]], [[1.0]]])
    np.testing.assert_array_equal(di.warp(image, outside, kernel="nearest", fill=[7.0, 8.0]), [[[7.0, 8.0]]])
    np.testing.assert_array_equal(di.warp(image, outside, kernel="nearest", pad="replicate"), image[:1, 1:2])
    np.testing.assert_array_equal(di.warp(image, outside, kernel="nearest", pad="circular"), image[3:4, 1:2])
    with pytest.raises(di.ModuleError) as e:
        di.warp(image, outside, pad="Fill")
    assert e.value.identifier == "Images:axiswarp:badPadMethod"
    with pytest.raises(ValueError):
        di.warp(image, np.zeros((4, 1, 1)))
