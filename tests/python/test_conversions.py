"""Python values into host arrays and back: every dtype and memory order, the shape
convention, cells, structs, text, borrowing without a copy, and nothing left behind."""
import gc

import numpy as np
import pytest

import doodle_images as di
from doodle_images import _core

NUMERIC = ["float64", "float32", "int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64"]


def sample(dtype, shape=(5, 4, 3)):
    values = (np.arange(np.prod(shape)) * 37 % 101 - 40).reshape(shape)
    if np.dtype(dtype).kind == "b":
        return values % 3 == 0
    if np.dtype(dtype).kind == "u":
        values = np.abs(values)
    return values.astype(dtype)


def layouts(a):
    """The same values in C order, Fortran order, strided and reversed views, permuted axes and
    the other byte order."""
    wide = np.zeros((a.shape[0], 2 * a.shape[1]) + a.shape[2:], a.dtype)
    wide[:, ::2] = a
    permuted = np.ascontiguousarray(np.moveaxis(a, 0, -1))
    return {
        "C": np.ascontiguousarray(a),
        "F": np.asfortranarray(a),
        "strided": wide[:, ::2],
        "reversed": np.ascontiguousarray(a[::-1, ::-1])[::-1, ::-1],
        "permuted": np.moveaxis(permuted, -1, 0),
        "swapped": a.astype(a.dtype.newbyteorder()),
    }


def identity(a):
    """A call whose result is its image: the window of a line along an axis the image lacks
    covers the pixel alone (every numeric class); the centre-only footprint for bool."""
    if a.dtype == bool:
        return di.call("dilerode", "dilate_binary", a, 1.0, np.zeros((1, 1)))
    line = np.ones((1,) * a.ndim + (4,))
    return di.call("dilerode", "dilate_gray_flat", a, line, np.zeros_like(line))


@pytest.mark.parametrize("dtype", NUMERIC + ["bool"])
@pytest.mark.parametrize("layout", ["C", "F", "strided", "reversed", "permuted", "swapped"])
@pytest.mark.parametrize("shape", [(5, 4, 3), (37, 53), (2, 3, 2, 2)])
def test_every_dtype_and_order_reaches_the_host_unchanged(dtype, layout, shape):
    a = layouts(sample(dtype, shape))[layout]
    result = identity(a)
    assert result.dtype == np.dtype(dtype)
    assert result.shape == a.shape
    np.testing.assert_array_equal(result, a)


@pytest.mark.parametrize("dtype", ["complex128", "complex64"])
def test_complex_arrays_split_into_real_and_imaginary_blocks(dtype):
    z = (np.arange(6) + 1j * (np.arange(6) - 3)).reshape(3, 2).astype(dtype)
    if dtype == "complex128":
        # One weight 1 at each row: the resize is the identity, real and imaginary parts alike.
        out = di.resize_rows(z, np.ones((1, 3)), np.arange(3)[None, :])
        np.testing.assert_array_equal(out, z)
        assert out.dtype == np.complex128
    with pytest.raises(di.ModuleError) as e:
        di.call("dilerode", "dilate_gray_flat", z, 1.0, np.zeros((1, 1)))
    assert e.value.identifier == "Images:dilerode:inputImageMustBeReal"


def test_pixel_at_row_and_column_is_the_hosts_element():
    image = np.zeros((4, 6), np.uint8)
    image[1, 4] = 9
    # A footprint reaching one column to the right: the dilation spreads along the row only.
    right = np.array([[1, 1, 0]])
    out = di.dilate(image, right)
    assert sorted(zip(*np.nonzero(out))) == [(1, 3), (1, 4)]
    down = right.T
    out = di.dilate(image, down)
    assert sorted(zip(*np.nonzero(out))) == [(0, 4), (1, 4)]
    volume = np.zeros((3, 3, 3), bool)
    volume[1, 1, 1] = True
    out = di.dilate(volume, np.ones((1, 1, 3), bool))
    assert sorted(zip(*np.nonzero(out))) == [(1, 1, 0), (1, 1, 1), (1, 1, 2)]


def test_results_are_fortran_ordered_host_memory_of_the_hosts_shape():
    before = _core.live_host_arrays()
    out = di.call("geofillpak", np.zeros(5, np.uint8), np.ones(5, np.uint8))
    assert out.shape == (5, 1) and out.flags.f_contiguous and not out.flags.owndata
    assert _core.live_host_arrays()[0] == before[0] + 1
    del out
    gc.collect()
    assert _core.live_host_arrays() == before


def test_fortran_ordered_aligned_arrays_are_borrowed_others_copied_once():
    f = np.asfortranarray(sample("int16"))
    assert _core.shares_memory(f)
    assert _core.shares_memory(np.arange(7.0))  # 1-d arrays are both C and Fortran ordered
    assert not _core.shares_memory(np.ascontiguousarray(f))
    assert not _core.shares_memory(f.astype(f.dtype.newbyteorder()))
    unaligned = np.frombuffer(bytes(8 * 6 + 1), dtype=np.float64, count=6, offset=1)
    assert not unaligned.flags.aligned and not _core.shares_memory(unaligned)
    assert not _core.shares_memory(np.zeros((0, 3)))
    for value in (np.float32(2.5), np.arange(9.0)[::3]):  # 0-d, and 1-d strided
        np.testing.assert_array_equal(identity(np.asarray(value)).reshape(np.shape(value)), value)
    read_only = np.asfortranarray(sample("uint8"))
    read_only.flags.writeable = False
    np.testing.assert_array_equal(identity(read_only), read_only)


def test_a_borrowed_input_handed_back_is_a_copy_and_the_input_is_untouched():
    image = np.asfortranarray(sample("float64", (4, 4)))
    kept = image.copy()
    out = di.dilate(image, 1)
    assert not np.shares_memory(out, image)
    np.testing.assert_array_equal(image, kept)


def test_python_values_take_their_host_classes():
    # str is a char method name; list and tuple are the cell of images.
    np.testing.assert_array_equal(
        di.call("dilerode", "dilate_binary", np.ones((2, 2), bool), 1.0, np.zeros((1, 1))), np.ones((2, 2), bool))
    for images in ([np.array([[1, 2]], np.uint8)], (np.array([[1, 2]], np.uint8),)):
        np.testing.assert_array_equal(di.call("blendsumc", images, np.array([2.0])), [[2, 4]])
    # Plain numbers are double scalars (M must be a double scalar), bool a logical one.
    image, nhood = np.ones((2, 2), bool), np.ones((1, 1))
    di.call("dilerode", "dilate_binary", image, nhood, nhood, 3)
    with pytest.raises(di.ModuleError, match="inputMMustBeDoubleScalar"):
        di.call("dilerode", "dilate_binary", image, nhood, nhood, True)
    with pytest.raises(di.ModuleError, match="inputMMustBeDoubleScalar"):
        di.call("dilerode", "dilate_binary", image, nhood, nhood, np.int32(3))
    # A dict is a struct, None an empty double array, a cell or struct no image.
    for value, identifier in [({"a": 1.0}, "inputImageMustBeNumericOrLogical"),
                              ([1.0], "inputImageMustBeNumericOrLogical"),
                              ("abc", "inputImageMustBeNumericOrLogical")]:
        with pytest.raises(di.ModuleError, match=identifier):
            di.call("dilerode", "dilate_binary", value, nhood, nhood)
    assert di.call("dilerode", "dilate_gray_flat", None, nhood, nhood).shape == (0, 0)


def test_object_arrays_are_cells_of_their_shape():
    parts = np.empty((1, 2), dtype=object)
    parts[0, 0] = np.array([[1.0, 2.0]])
    parts[0, 1] = np.array([[10.0, 20.0]])
    np.testing.assert_array_equal(di.call("blendsumc", parts, np.array([1.0, 0.5])), [[6.0, 12.0]])


@pytest.mark.parametrize("value", [np.zeros(3, np.float16), np.array(["a"]), object(), b"bytes", {1: 2.0}])
def test_values_without_a_host_class_are_type_errors(value):
    with pytest.raises(TypeError):
        di.call("dilerode", "dilate_binary", value, 1.0, np.zeros((1, 1)))


def test_nargout_gives_a_tuple_with_empty_slots_as_none():
    image, nhood = np.ones((2, 2), bool), np.ones((1, 1))
    first, second = di.call("dilerode", "dilate_binary", image, nhood, nhood, nargout=2)
    assert second is None and first.dtype == bool
    assert di.call("dilerode", "dilate_binary", image, nhood, nhood, nargout=0).shape == (2, 2)
    with pytest.raises(ValueError):
        di.call("dilerode", "dilate_binary", image, nhood, nhood, nargout=-1)


def test_results_of_every_class_come_back_as_they_went(echo):
    for dtype in NUMERIC + ["bool", "complex128", "complex64"]:
        a = sample(dtype, (3, 2, 2)) if dtype[0] != "c" else (sample("int8", (3, 2, 2)) * (1 - 2j)).astype(dtype)
        out = echo(a)
        assert out.dtype == a.dtype and out.shape == a.shape
        np.testing.assert_array_equal(out, a)
    assert echo("colour ünïcode ✓") == "colour ünïcode ✓"
    cell = echo([np.uint8(3), "x", [1.5]])
    assert cell.shape == (1, 3) and cell.dtype == object
    assert cell[0, 0].dtype == np.uint8 and cell[0, 1] == "x" and cell[0, 2][0, 0][0, 0] == 1.5
    assert echo(np.empty((2, 0), object)).shape == (2, 0)
    with pytest.raises(TypeError):
        echo({"a": 1.0})


def test_failed_calls_and_dropped_results_leave_nothing_behind():
    gc.collect()
    before = _core.live_host_arrays()
    marker, mask = np.ones((40, 40)), np.zeros((40, 40))
    for _ in range(3):
        with pytest.raises(di.ModuleError):
            di.reconstruct(marker, mask)
        with pytest.raises(di.ModuleError):
            di.call("blendsumc", [np.zeros((2, 2)), np.zeros((3, 3))], np.ones(2))
        di.dilate(np.zeros((30, 30), np.uint8), np.ones((3, 3)))
    gc.collect()
    assert _core.live_host_arrays() == before


def test_arrays_beyond_the_hosts_index_range_are_refused():
    huge = np.lib.stride_tricks.as_strided(np.zeros(1, np.uint8), shape=(65536, 65536), strides=(0, 0))
    with pytest.raises(di.ModuleError) as e:
        di.call("dilerode", "dilate_gray_flat", huge, 1.0, np.zeros((1, 1)))
    assert e.value.identifier == "ql:array:tooLarge"
