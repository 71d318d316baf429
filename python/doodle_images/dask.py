"""The operations on Dask arrays, chunk by chunk, with results equal to the whole-array call.

Each chunk is handed to the module with the halo its operation needs from the neighbouring
chunks; at the array's own edges no halo is added, so the module sees the same edges as in a
whole-array call. Operations that need no halo run block by block. ``reconstruct`` repeats halo
exchanges until no chunk changes. Everything runs on the current Dask scheduler: the threaded
one by default, or a ``distributed.Client``'s cluster once one is created (the workers must be
able to import ``doodle_images``).

>>> import dask.array as da, numpy as np, doodle_images.dask as dd
>>> image = da.from_array(np.arange(36, dtype=np.uint8).reshape(6, 6), chunks=(4, 3))
>>> dd.dilate(image, np.ones((3, 3), bool)).compute()[0]
array([ 7,  8,  9, 10, 11, 11], dtype=uint8)
"""
import functools
import numbers

import dask
import dask.array as da
import numpy as np

from . import _blend, _dither, _morphology, _resize
from ._host_limits import as_double

__all__ = ["dilate", "erode", "reconstruct", "blend", "dither", "resize_rows"]


def _reach(footprint, ndim):
    """Per axis, how far the footprint reaches from its centre ((n - 1) // 2) to either side."""
    if footprint is None:
        return {axis: 1 for axis in range(ndim)}
    if isinstance(footprint, numbers.Integral) and not isinstance(footprint, bool):
        return {axis: (0 if footprint in (0, 1) else 1) for axis in range(ndim)}
    shape = np.shape(footprint) or (1,)
    depth = {}
    for axis in range(ndim):
        n = shape[axis] if axis < len(shape) else 1
        centre = (n - 1) // 2
        depth[axis] = max(centre, n - 1 - centre)
    return depth


def _meta(dtype, ndim):
    # Given the result's kind up front, Dask need not try the function on empty blocks.
    return np.empty((0,) * ndim, dtype=dtype)


def _with_halo(fn, depth, *arrays, dtype):
    meta = _meta(dtype, arrays[0].ndim)
    if not any(depth.values()):
        return da.map_blocks(fn, *arrays, dtype=dtype, meta=meta)
    return da.map_overlap(fn, *arrays, depth=depth, boundary="none", dtype=dtype, meta=meta)


def _morphology_op(fn, image, footprint, heights, packed):
    image = da.asarray(image)
    block = functools.partial(fn, footprint=footprint, heights=heights, packed=packed)
    return _with_halo(block, _reach(footprint, image.ndim), image, dtype=image.dtype)


def dilate(image, footprint, heights=None, *, packed=False):
    """:func:`doodle_images.dilate` of a Dask array, each chunk with the footprint's reach as halo.

    >>> import dask.array as da, numpy as np, doodle_images.dask as dd
    >>> image = da.from_array(np.eye(5, dtype=bool), chunks=2)
    >>> dd.dilate(image, 4).compute().sum()
    13
    """
    return _morphology_op(_morphology.dilate, image, footprint, heights, packed)


def erode(image, footprint, heights=None, *, packed=False):
    """:func:`doodle_images.erode` of a Dask array, each chunk with the footprint's reach as halo.

    >>> import dask.array as da, numpy as np, doodle_images.dask as dd
    >>> image = da.from_array(np.full((5, 5), 7, np.int16), chunks=2)
    >>> int(dd.erode(image, np.ones((3, 3))).min().compute())
    7
    """
    return _morphology_op(_morphology.erode, image, footprint, heights, packed)


def _reconstruct_block(marker, mask, connectivity):
    return _morphology.reconstruct(marker, mask, connectivity)


def _changed(new, old):
    return np.array(np.any(new != old), ndmin=new.ndim)


def reconstruct(marker, mask, connectivity=None):
    """:func:`doodle_images.reconstruct` of Dask arrays by repeated halo exchange.

    Every round reconstructs each chunk of the current marker under ``mask``, with a halo as
    deep as the connectivity reaches; the rounds stop when no chunk changes, which is the
    whole-array result. Each round is computed (``persist``) on the current scheduler, and the
    returned array holds the final chunks.

    >>> import dask.array as da, numpy as np, doodle_images.dask as dd
    >>> mask = da.from_array(np.full((1, 9), 4, np.uint8), chunks=2)
    >>> marker = da.from_array(np.eye(1, 9, 8, dtype=np.uint8), chunks=2)
    >>> dd.reconstruct(marker, mask).compute()
    array([[1, 1, 1, 1, 1, 1, 1, 1, 1]], dtype=uint8)
    """
    marker, mask = da.asarray(marker), da.asarray(mask)
    if marker.shape != mask.shape:
        raise ValueError("marker and mask must have the same shape")
    mask = mask.rechunk(marker.chunks)
    step = functools.partial(_reconstruct_block, connectivity=connectivity)
    depth = _reach(connectivity, marker.ndim)
    current = marker.persist()
    while True:
        following = _with_halo(step, depth, current, mask, dtype=marker.dtype)
        if not any(depth.values()):
            return following.persist()
        changed = da.map_blocks(_changed, following, current, dtype=bool, chunks=(1,) * marker.ndim,
                                meta=_meta(bool, marker.ndim)).any()
        # One graph per round: the new chunks stay on the workers, only the flag comes back.
        following, changed = dask.persist(following, changed)
        if not changed.compute():
            return following
        current = following


def blend(images, weights, offset=0.0, dtype=None):
    """:func:`doodle_images.blend` of same-shaped Dask arrays, block by block.

    >>> import dask.array as da, numpy as np, doodle_images.dask as dd
    >>> a = da.from_array(np.array([[10, 20, 30]], np.uint8), chunks=2)
    >>> dd.blend([a, a], [0.5, 0.5], dtype="double").compute()
    array([[10., 20., 30.]])
    """
    arrays = [da.asarray(a) for a in images]
    if any(a.shape != arrays[0].shape for a in arrays):
        raise ValueError("images must have the same shape")
    out = np.dtype(dtype) if dtype is not None else arrays[0].dtype
    block = functools.partial(_blend_blocks, weights=weights, offset=offset, dtype=dtype)
    return da.map_blocks(block, *[a.rechunk(arrays[0].chunks) for a in arrays], dtype=out,
                         meta=_meta(out, arrays[0].ndim))


def _blend_blocks(*blocks, weights, offset, dtype):
    return _blend.blend(blocks, weights, offset, dtype)


def dither(rgb, palette, qm=5, qe=None):
    """:func:`doodle_images.dither` of a Dask array without error diffusion, block by block.

    Diffusion carries each pixel's error to the next, so it has no chunked form: ``qe`` must be
    below ``qm`` (default ``qm - 1``), so each pixel takes the palette entry of its colour cell.
    The colour planes stay in one chunk.

    >>> import dask.array as da, numpy as np, doodle_images.dask as dd
    >>> rgb = da.from_array(np.zeros((4, 4, 3), np.uint8), chunks=(2, 2, 3))
    >>> dd.dither(rgb, [[1, 1, 1], [0, 0, 0]]).compute()[0]
    array([1, 1, 1, 1], dtype=uint8)
    """
    qe = qm - 1 if qe is None else qe
    if int(qe) >= int(qm):
        raise ValueError("doodle_images.dask.dither works without diffusion: qe must be below qm")
    rgb = da.asarray(rgb)
    palette = as_double(palette)
    out = np.uint8 if palette.shape[0] <= 256 else np.uint16
    block = functools.partial(_dither.dither, palette=palette, qm=qm, qe=qe)
    if rgb.ndim == 3:
        return da.map_blocks(block, rgb.rechunk({2: -1}), dtype=out, drop_axis=2, meta=_meta(out, 2))
    return da.map_blocks(block, rgb, dtype=out, meta=_meta(out, 2))


def resize_rows(image, weights, indices):
    """:func:`doodle_images.resize_rows` of a Dask array: each column chunk with all its rows.

    >>> import dask.array as da, numpy as np, doodle_images.dask as dd
    >>> image = da.from_array(np.arange(8.0).reshape(4, 2), chunks=(2, 1))
    >>> dd.resize_rows(image, [[1.0]], [[3]]).compute()
    array([[6., 7.]])
    """
    image = da.asarray(image).rechunk({0: -1})
    weights = as_double(weights)
    indices = _resize._indices(indices)
    q = weights.shape[1] if weights.ndim >= 2 else 1
    dtype = np.complex128 if np.iscomplexobj(image) else np.float64
    block = functools.partial(_resize.resize_rows, weights=weights, indices=indices)
    return da.map_blocks(block, image, dtype=dtype, chunks=((q,),) + image.chunks[1:], meta=_meta(dtype, image.ndim))
