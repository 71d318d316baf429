"""Dilation, erosion and reconstruction (modules dilerode and geofillpak)."""
import numpy as np

from . import _core
from ._footprint import domain as _domain
from ._footprint import connectivity as _connectivity
from ._host_limits import as_double
from ._layout import fits_reversed, reads_reversed, reversed_axes
from ._packing import pack_rows, unpack_rows


def _packed_mask(domain):
    # The packed methods read a neighbourhood as a plain mask, so a connectivity becomes its own.
    number = _connectivity(domain)
    if number in (4.0, 8.0):
        return np.ones((3, 3)) if number == 8.0 else np.array([[0.0, 1, 0], [1, 1, 1], [0, 1, 0]])
    return domain


_FLAT_HEIGHTS = {}


def _flat_heights(domain):
    # Every method takes a height array of the neighbourhood's size; the flat ones ignore it.
    # One read-only array per shape, kept: the host only reads it, and a call makes none anew.
    shape = (domain.shape if type(domain) is np.ndarray else np.shape(domain)) or (1, 1)
    heights = _FLAT_HEIGHTS.get(shape)
    if heights is None:
        heights = np.zeros(shape)
        heights.setflags(write=False)
        if len(_FLAT_HEIGHTS) < 64:
            _FLAT_HEIGHTS[shape] = heights
    return heights


def _morphology(op, image, footprint, heights, packed):
    image = np.asarray(image)
    domain = _domain(footprint)
    if packed:
        if image.dtype != bool or image.ndim != 2:
            raise ValueError("packed=True takes a 2-d bool image")
        if heights is not None:
            raise ValueError("packed=True takes no heights")
        domain = _packed_mask(domain)
        words = _core.call("dilerode", f"{op}_binary_packed", pack_rows(image), domain,
                           _flat_heights(domain), float(image.shape[0]))
        return unpack_rows(words, image.shape[0])
    if image.dtype == bool:
        method, h = f"{op}_binary", _flat_heights(domain)
    elif heights is None:
        method, h = f"{op}_gray_flat", _flat_heights(domain)
    else:
        method, h = f"{op}_gray_nonflat", as_double(heights)
    if reads_reversed(image) and fits_reversed(image, domain, h):
        # Every method treats the axes alike: on the reversed axes, in place, C order back.
        n = image.ndim
        return _core.call("dilerode", method, image.T, reversed_axes(domain, n), reversed_axes(h, n)).T.reshape(image.shape)
    result = _core.call("dilerode", method, image, domain, h)
    return result if result.shape == image.shape else result.reshape(image.shape, order="F")


def dilate(image, footprint, heights=None, *, packed=False):
    """Dilation of ``image`` by ``footprint``.

    ``footprint`` is an array of 0s and 1s (or bools) whose centre is ``(n - 1) // 2`` along each
    axis, or a connectivity number (4 or 8 in 2-d; 6, 18 or 26 in 3-d; 1 for the centre alone).
    The method follows the arguments:

    - a bool image: binary dilation (any number of dimensions);
    - a bool 2-d image with ``packed=True``: the same result, 32 rows to a machine word;
    - a numeric image: flat grayscale dilation, the maximum over the reflected footprint;
    - a numeric image with ``heights`` (floats of the footprint's shape): nonflat dilation,
      the maximum of ``image[x - o] + heights[o]``, limited to the dtype's range and rounded.

    Pixels outside the image take no part. Returns an array of the image's shape and dtype.

    >>> import numpy as np, doodle_images as di
    >>> di.dilate(np.array([[0, 0, 9, 0, 0]], np.uint8), np.ones((1, 3), bool))
    array([[0, 9, 9, 9, 0]], dtype=uint8)
    """
    return _morphology("dilate", image, footprint, heights, packed)


def erode(image, footprint, heights=None, *, packed=False):
    """Erosion of ``image`` by ``footprint``: the minimum over the footprint (not reflected).

    The arguments and methods are those of :func:`dilate`; nonflat erosion takes the minimum of
    ``image[x + o] - heights[o]``. Pixels outside the image take no part (a bool image counts
    them as true).

    >>> import numpy as np, doodle_images as di
    >>> di.erode(np.array([[5, 5, 1, 5, 5]], np.uint8), np.ones((1, 3), bool))
    array([[5, 1, 1, 1, 5]], dtype=uint8)
    """
    return _morphology("erode", image, footprint, heights, packed)


def reconstruct(marker, mask, connectivity=None):
    """Morphological reconstruction by dilation of ``marker`` under ``mask``.

    Every element of ``marker`` rises to the largest marker value that reaches it through
    neighbouring elements, never above ``mask``. ``marker`` and ``mask`` share dtype (bool or
    any numeric dtype up to 32 bits) and shape, and ``marker <= mask`` everywhere.
    ``connectivity`` is None (all 3**ndim neighbours), a connectivity number, or a footprint
    array as for :func:`dilate`.

    >>> import numpy as np, doodle_images as di
    >>> di.reconstruct(np.array([[0, 3, 0, 0, 0, 0]], np.uint8),
    ...                np.array([[5, 5, 5, 0, 7, 7]], np.uint8))
    array([[3, 3, 3, 0, 0, 0]], dtype=uint8)
    """
    marker = np.asarray(marker)
    mask = np.asarray(mask)
    args = (marker, mask) if connectivity is None else (marker, mask, _domain(connectivity))
    # Only a symmetric connectivity reaches one fixed point whatever the scan order; with any
    # other the result depends on it, so those keep the host's own axis order.
    symmetric = all(np.ndim(c) == 0 or (all(n % 2 for n in np.shape(c)) and np.array_equal(c, np.flip(c)))
                    for c in args[2:])
    if symmetric and reads_reversed(marker, mask) and marker.shape == mask.shape and fits_reversed(marker, *args[2:]):
        n = marker.ndim
        reversed_args = (marker.T, mask.T) + tuple(reversed_axes(c, n) for c in args[2:])
        return _core.call("geofillpak", *reversed_args).T.reshape(marker.shape)
    return _core.call("geofillpak", *args).reshape(marker.shape, order="F")
