"""A footprint as the modules read it, and what a chunked call needs to know about it.

A footprint is a connectivity number or a mask of 0s and 1s. The modules read every footprint
of one element (a Python number, a NumPy scalar, a 0-d or 1 x 1 array) as a connectivity
number, so the whole-array functions and the Dask functions read it here, the same way.
"""
import numbers

import numpy as np

from ._host_limits import as_double

# How far each connectivity number reaches along each axis; the 2-d ones stay within a plane.
_CONNECTIVITY_REACH = {0: (), 1: (), 4: (1, 1), 8: (1, 1), 6: (1, 1, 1), 18: (1, 1, 1), 26: (1, 1, 1)}


def domain(footprint):
    """The footprint as the modules take it: a connectivity number, or a double array of 0s and 1s."""
    if type(footprint) is np.ndarray:  # the usual case, without the slower check for numbers
        return as_double(footprint)
    if isinstance(footprint, numbers.Integral) and not isinstance(footprint, bool):
        return float(footprint)
    return as_double(footprint)


def connectivity(footprint):
    """The connectivity number a one-element footprint stands for, else None."""
    value = domain(footprint)
    if np.size(value) != 1:
        return None
    return float(np.reshape(value, ()))


def connectivity_axes(number):
    """How many leading axes a connectivity number spans (0 for the centre alone); None if unknown."""
    steps = _CONNECTIVITY_REACH.get(number)
    return None if steps is None else len(steps)


def centres(shape):
    """The centre subscript of each axis of a mask: (n - 1) // 2."""
    return tuple((n - 1) // 2 for n in shape)


def reach(footprint, shape):
    """Per axis of an image of ``shape``, how far the footprint reaches from a pixel to either side.

    None is the full neighbourhood (one step along every axis). A connectivity number reaches one
    step along the axes it spans; a number the modules refuse reaches nowhere, as the call fails
    anyway. A mask reaches to its farther edge from its centre. No axis reaches further than the
    image is long, so a footprint longer than an axis needs no more halo than the axis has.
    """
    ndim = len(shape)
    if footprint is None:
        steps = (1,) * ndim
    elif (number := connectivity(footprint)) is not None:
        steps = _CONNECTIVITY_REACH.get(number, ())
    else:
        mask_shape = np.shape(domain(footprint))
        steps = tuple(max(c, n - 1 - c, 0) for n, c in zip(mask_shape, centres(mask_shape)))
    return {axis: min(steps[axis] if axis < len(steps) else 0, max(shape[axis] - 1, 0)) for axis in range(ndim)}


def offsets(footprint):
    """The nonzero elements of a mask as offsets from its centre, one row per element."""
    mask = np.atleast_1d(domain(footprint))
    return np.argwhere(mask != 0) - np.array(centres(mask.shape), dtype=np.int64)


def symmetric(footprint):
    """True when every neighbour's mirror image through the centre is a neighbour too.

    Connectivity numbers and the full neighbourhood are symmetric; a mask with an even side
    is symmetric only where its elements off the centre line are 0.
    """
    if footprint is None or connectivity(footprint) is not None:
        return True
    steps = offsets(footprint)
    return {tuple(o) for o in steps} == {tuple(-o) for o in steps}
