"""The Doodlebox image modules on NumPy arrays.

Array convention
----------------
A NumPy array is passed as the host array of the same shape, element for element:
``image[row, col]`` is the pixel at that row and column, ``rgb[row, col, plane]`` its colour
plane, and a neighbourhood ``footprint[i, j]`` the offset (i - centre_i, j - centre_j), where
the centre of an axis of size n is ``(n - 1) // 2``. A 1-d array of n elements is an n x 1
column and a 0-d array is 1 x 1. The host keeps its arrays column-major, so a Fortran-ordered
array (``np.asfortranarray``) is read in place, without a copy; any other layout is copied once
by ``call``. The functions below also read C-ordered arrays in place where the operation
treats the axes alike (``dilate``, ``erode``, ``reconstruct``, ``blend``): they run it on the
reversed axes and return C-ordered results for C-ordered inputs. Results share the host's
memory without a copy and have the shape of their input.

Threads
-------
Large inputs are computed on several threads; ``set_num_threads(n)`` sets how many (the
environment variable ``DOODLE_NUM_THREADS`` sets the start value, default: the cores the
process may use), ``get_num_threads()`` tells. Results are the same for every count.

Raw calls
---------
``call(module, *args, nargout=1)`` calls a module's entry point with any arguments.

Functions
---------
``dilate``, ``erode``, ``reconstruct``, ``blend``, ``dither``, ``warp``, ``resize_rows``; the
same operations on Dask arrays are in ``doodle_images.dask``. Errors raise ``ModuleError``.
Each call releases the GIL while the module runs, so threads can call modules at once, into
one module as well.
"""
import importlib
import os

from . import _core
from ._blend import blend
from ._dither import dither
from ._errors import ModuleError
from ._morphology import dilate, erode, reconstruct
from ._resize import resize_rows
from ._warp import warp

__all__ = ["ModuleError", "call", "module_available", "set_num_threads", "get_num_threads", "dilate", "erode", "reconstruct", "blend",
           "dither", "warp", "resize_rows"]


def call(module, *args, nargout=1):
    """Calls the entry point of ``module`` (a name such as ``"geofillpak"``, or a file path).

    Arguments are converted to host arrays: NumPy arrays of every dtype the host has (bool to
    logical, float64, float32, int8 to uint64, complex128 and complex64 to complex double and
    single) in any order; ``str`` to char; ``list`` and ``tuple`` to a 1 x n cell; ``dict`` to a
    1 x 1 struct; Python ``int`` and ``float`` to a double scalar, ``bool`` to a logical scalar,
    ``complex`` to a complex double scalar, ``None`` to an empty double array; NumPy scalars keep
    their dtype, and object arrays become cells of their shape. Containers nest at most 64 deep,
    and one that holds itself is refused (``ValueError``); a ``str`` must have a UTF-8 form
    (no lone surrogates, else ``UnicodeError``); both errors name the argument.

    Returns the first output as a NumPy array in the host's shape (at least 2-d), a ``str`` for
    char results, an object array for cells; with ``nargout`` > 1 a tuple of that many outputs
    (``None`` for a slot the module left empty); ``nargout`` is at most 16, since no module fills
    more. A failure raises ``ModuleError``.

    >>> import numpy as np, doodle_images as di
    >>> di.call("geofillpak", np.array([[0, 3, 0, 0, 0, 0]], np.uint8),
    ...         np.array([[5, 5, 5, 0, 7, 7]], np.uint8))
    array([[3, 3, 3, 0, 0, 0]], dtype=uint8)
    """
    return _core.call(module, *args, nargout=nargout)


def set_num_threads(n):
    """Sets how many threads one module call may compute with; ``n`` < 1 goes back to the
    default, the cores this process may use. Results do not depend on it."""
    _core.set_num_threads(int(n))


def get_num_threads():
    """How many threads one module call may compute with."""
    return _core.get_num_threads()


def module_available(name):
    """True when ``NAME.so`` is found where the runtime looks for modules."""
    return any(os.path.isfile(os.path.join(d, name + ".so")) for d in _core.module_search_path())


def __getattr__(name):
    # doodle_images.dask loads Dask only when it is first used.
    if name == "dask":
        return importlib.import_module(".dask", __name__)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
