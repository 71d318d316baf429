"""The host's size limit, applied before NumPy makes a copy the host would refuse."""
import numpy as np

from ._errors import ModuleError

# The host refuses an array whose element count or byte size exceeds this.
INDEX_LIMIT = 2**31 - 1
_DOUBLE_LIMIT = INDEX_LIMIT // np.dtype(np.float64).itemsize


def as_double(values):
    """``values`` as float64, refused by size before the copy.

    A broadcast or strided view of billions of elements costs nothing until it is copied, so
    its size is checked on the view: a float64 array the host cannot hold is never made.
    """
    array = values if type(values) is np.ndarray else np.asarray(values)
    if array.size > _DOUBLE_LIMIT:
        raise ModuleError("ql:array:tooLarge",
                          "Requested double array exceeds the maximum of 2^31-1 elements and bytes.")
    return array.astype(np.float64, copy=False)
