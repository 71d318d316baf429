"""C-ordered arrays passed to the host without a copy.

The host reads arrays column-major. A C-ordered array of shape (r, c) lies in memory exactly as
the column-major array of shape (c, r), so an operation that treats the axes alike runs on the
reversed axes (``a.T``, a view) and its result, reversed back, is again C-ordered.
"""
import numpy as np

from ._footprint import connectivity, connectivity_axes


def reads_reversed(*arrays):
    """True when every array is C-ordered (and not also Fortran-ordered) with 2 or more axes,
    so passing ``a.T`` lets the host read it in place."""
    for a in arrays:  # a plain loop: this runs on every call while the GIL is held
        if not isinstance(a, np.ndarray) or a.ndim < 2:
            return False
        flags = a.flags
        if not flags.c_contiguous or flags.f_contiguous:
            return False
    return bool(arrays)


def reversed_axes(a, ndim):
    """``a`` (a footprint, heights or connectivity) with trailing axes of 1 up to ``ndim``, axes
    reversed: its offsets for the image with reversed axes. Scalars (connectivity numbers, the
    same along every axis) are left as they are."""
    if not isinstance(a, np.ndarray):
        if np.ndim(a) == 0:
            return a
        a = np.asarray(a)
    if a.ndim == 0:
        return a
    return (a if a.ndim == ndim else a.reshape(a.shape + (1,) * (ndim - a.ndim))).T


def fits_reversed(image, *footprints):
    """Whether the footprints can be given the image's axes reversed: none has more axes, and a
    connectivity number spans all of them or none (4 and 8 act in the planes of the first two
    axes, so on a 3-d image they would turn to other planes)."""
    return all((f.ndim if isinstance(f, np.ndarray) else np.ndim(f)) <= image.ndim and _turns_with_the_axes(f, image.ndim)
               for f in footprints)


def _turns_with_the_axes(footprint, ndim):
    if isinstance(footprint, np.ndarray) and footprint.size > 1:
        return True  # an array of offsets, no connectivity number (the quick answer per call)
    number = connectivity(footprint)
    return number is None or connectivity_axes(number) in (0, ndim)
