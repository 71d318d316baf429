"""Colour reduction to a palette (module errspread)."""
import numpy as np

from . import _core
from ._host_limits import as_double


def dither(rgb, palette, qm=5, qe=8):
    """Indices into ``palette`` for every pixel of a uint8 image.

    ``rgb`` is (rows, cols, 3) with planes red, green, blue, or (rows, cols) gray; ``palette``
    is (m, 3) with values in 0 to 1, 2 <= m <= 65536. Colours are looked up in an inverse
    colour map of ``qm`` bits per channel (1 to 10); when ``qe >= qm`` the quantisation error is
    diffused (Floyd-Steinberg, ``qe`` bits, 1 to 31) down each column and across the columns.
    Returns (rows, cols) indices, uint8 for at most 256 colours, else uint16.

    >>> import numpy as np, doodle_images as di
    >>> gray = np.full((2, 2), 255, np.uint8)
    >>> di.dither(gray, [[0, 0, 0], [1, 1, 1]])
    array([[1, 1],
           [1, 1]], dtype=uint8)
    """
    rgb = np.asarray(rgb)
    return _core.call("errspread", rgb, as_double(palette), float(qm), float(qe))
