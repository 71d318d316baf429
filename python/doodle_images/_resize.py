"""Resizing down the columns from weights and source rows (module stripWeightCore)."""
import numpy as np

from . import _core
from ._host_limits import as_double

_INT32 = np.iinfo(np.int32)


def _indices(indices):
    indices = np.asarray(indices)
    if indices.dtype.kind not in "iu":
        raise TypeError("indices must be integers")
    if indices.dtype != np.int32 and indices.size and (indices.min() < _INT32.min or indices.max() > _INT32.max):
        raise ValueError("indices do not fit 32 bits")
    return indices.astype(np.int32, copy=False)


def resize_rows(image, weights, indices):
    """``image`` resized along axis 0 to Q rows.

    ``weights`` and ``indices`` are (P, Q): output row j is the sum over t of
    ``weights[t, j] * image[indices[t, j]]`` (0-based rows), computed in double precision for
    every column and plane alike. ``image`` is (M, N) or (M, N, K), real or complex; the result
    is float64 (complex128 for a complex image) of shape (Q, N) or (Q, N, K).

    >>> import numpy as np, doodle_images as di
    >>> image = np.array([[1.0, 5.0], [2.0, 6.0], [3.0, 7.0], [4.0, 8.0]])
    >>> di.resize_rows(image, np.full((2, 2), 0.5), [[0, 2], [1, 3]])
    array([[1.5, 5.5],
           [3.5, 7.5]])
    """
    image = np.asarray(image)
    image = image.astype(np.complex128 if np.iscomplexobj(image) else np.float64, copy=False)
    weights = as_double(weights)
    result = _core.call("stripWeightCore", image, weights, _indices(indices))
    q = weights.shape[1] if weights.ndim >= 2 else 1
    return result.reshape((q,) + image.shape[1:], order="F")
