"""Separable resampling through a coordinate map (module axiswarp)."""
import numpy as np

from . import _core
from ._host_limits import as_double

PAD_METHODS = ("fill", "bound", "replicate", "circular", "symmetric")


def _cubic_samples(n=1025):
    # The cubic convolution kernel (a = -0.5) at n distances from 0 to its half-width 2.
    x = np.linspace(0.0, 2.0, n)
    near = 1.5 * x**3 - 2.5 * x**2 + 1.0
    far = -0.5 * x**3 + 2.5 * x**2 - 4.0 * x + 2.0
    return np.where(x <= 1.0, near, far)


KERNELS = {
    "nearest": [],
    "linear": (1.0, np.array([1.0, 0.0])),
    "cubic": (2.0, _cubic_samples()),
}


def _kernel(kernel):
    """A kernel name, a (half_width, samples) pair, or a list of either per axis, as the module takes it."""
    if isinstance(kernel, str):
        if kernel not in KERNELS:
            raise ValueError(f"kernel must be one of {sorted(KERNELS)} or (half_width, samples)")
        return KERNELS[kernel]
    if isinstance(kernel, tuple) and len(kernel) == 2 and np.ndim(kernel[0]) == 0:
        return (float(kernel[0]), as_double(kernel[1]))
    return [_kernel(k) for k in kernel]


def warp(image, coords, kernel="linear", pad="fill", fill=0.0):
    """``image`` resampled at the source points ``coords``.

    ``coords`` is (k, *out_shape): ``coords[i][p]`` is the 0-based coordinate along axis i of
    ``image`` for output location p, for the first k axes of ``image``. The remaining axes
    (colour planes, frames) are carried over, so the result has shape
    ``out_shape + image.shape[k:]`` and the image's dtype (integers rounded half away from zero
    and saturated).

    ``kernel``: "nearest", "linear", "cubic", a sampled kernel ``(half_width, samples)`` with
    ``samples`` its values at evenly spaced distances from 0 to ``half_width``, or a list of
    these, one per transformed axis. ``pad``: how samples outside the image are found, one of
    "fill" (``fill``), "bound" (the nearest edge sample within half a pixel, else ``fill``),
    "replicate", "circular" or "symmetric". ``fill`` is a scalar or an array over the carried
    axes (size 1 or theirs along each); None fills with 0.

    >>> import numpy as np, doodle_images as di
    >>> image = np.array([[0.0, 10.0], [20.0, 30.0]])
    >>> di.warp(image, np.array([[[0.5]], [[0.5]]]))
    array([[15.]])
    """
    image = np.asarray(image)
    coords = as_double(coords)
    if coords.ndim < 2 or not 1 <= coords.shape[0] <= max(image.ndim, 1):
        raise ValueError("coords must be (k, *out_shape) with 1 <= k <= image.ndim")
    k, out_shape = coords.shape[0], coords.shape[1:]
    carried = image.shape[k:]
    size_b = out_shape + carried
    # The module's map: B's transform locations first, then one 1-based coordinate per axis.
    points = np.moveaxis(coords, 0, -1) + 1.0
    fill = np.zeros((0, 0)) if fill is None else np.asarray(fill)
    fill = fill.astype(np.complex128 if np.iscomplexobj(fill) else np.float64, copy=False)
    options = {"rdata": {"K": _kernel(kernel)}, "padmethod": pad}
    result = _core.call("axiswarp", image, points,
                        np.arange(1.0, k + 1), np.arange(1.0, len(out_shape) + 1),
                        np.asarray(image.shape or (1,), dtype=np.float64), np.asarray(size_b, dtype=np.float64),
                        fill, options)
    return result.reshape(size_b, order="F")
