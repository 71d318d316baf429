"""Weighted sums of images (module blendsumc)."""
import numpy as np

from . import _core
from ._host_limits import as_double
from ._layout import reads_reversed

# The host's names for the classes whose NumPy names differ.
_CLASS_NAMES = {"float64": "double", "float32": "single"}


def blend(images, weights, offset=0.0, dtype=None):
    """The weighted sum ``weights[0] * images[0] + ... + offset`` of same-shaped images.

    All images share dtype and shape (bool or numeric up to 32 bits). Arithmetic is in double
    precision; the result has ``dtype`` (default: the images' dtype; bool images need one),
    integer results rounded half away from zero and saturated, NaN stored as 0.

    >>> import numpy as np, doodle_images as di
    >>> a = np.array([[10, 20]], np.uint8)
    >>> di.blend([a, a], [0.5, 0.25], offset=1.0)
    array([[ 9, 16]], dtype=uint8)
    """
    images = [np.asarray(a) for a in images]
    scalars = as_double(weights).ravel()
    if offset != 0:
        scalars = np.append(scalars, float(offset))
    args = [images, scalars]
    if dtype is not None:
        name = np.dtype(dtype).name
        args.append(_CLASS_NAMES.get(name, name))
    if reads_reversed(*images) and len({a.shape for a in images}) == 1:
        # Element by element: the reversed axes read every image in place.
        args[0] = [a.T for a in images]
        return _core.call("blendsumc", *args).T.reshape(images[0].shape)
    result = _core.call("blendsumc", *args)
    return result.reshape(images[0].shape, order="F") if images else result
