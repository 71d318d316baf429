"""The operations on Dask arrays, chunk by chunk, with results equal to the whole-array call.

Each chunk is handed to the module with the halo its operation needs from the neighbouring
chunks; at the array's own edges no halo is added, so the module sees the same edges as in a
whole-array call. Operations that need no halo run block by block. ``reconstruct`` settles
chunks again where their halo changed, until none does; ``warp`` reads for each output chunk
the input blocks its points fall in. Everything runs on the current Dask scheduler: the threaded
one by default, or a ``distributed.Client``'s cluster once one is created (the workers must be
able to import ``doodle_images``).

>>> import dask.array as da, numpy as np, doodle_images.dask as dd
>>> image = da.from_array(np.arange(36, dtype=np.uint8).reshape(6, 6), chunks=(4, 3))
>>> dd.dilate(image, np.ones((3, 3), bool)).compute()[0]
array([ 7,  8,  9, 10, 11, 11], dtype=uint8)
"""
import functools

import dask.array as da
import numpy as np

from . import _blend, _dask_reconstruct, _dask_warp, _dither, _footprint, _morphology, _resize
from ._dask_halo import map_with_halo
from ._host_limits import as_double

__all__ = ["dilate", "erode", "reconstruct", "blend", "dither", "warp", "resize_rows"]


def _meta(dtype, ndim):
    # Given the result's kind up front, Dask need not try the function on empty blocks.
    return np.empty((0,) * ndim, dtype=dtype)


def _with_halo(fn, depth, array, dtype):
    meta = _meta(dtype, array.ndim)
    if not any(depth.values()):
        return da.map_blocks(fn, array, dtype=dtype, meta=meta)
    return map_with_halo(fn, array, depth, dtype, meta)


def _morphology_op(fn, image, footprint, heights, packed):
    image = da.asarray(image)
    block = functools.partial(fn, footprint=footprint, heights=heights, packed=packed)
    return _with_halo(block, _footprint.reach(footprint, image.shape), image, dtype=image.dtype)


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


def reconstruct(marker, mask, connectivity=None):
    """:func:`doodle_images.reconstruct` of Dask arrays, settled chunk by chunk where values change.

    The first pass reconstructs every chunk with a halo as deep as the connectivity reaches.
    Afterwards only the chunks whose halo changed are reconstructed again, in windows that join
    as many neighbouring chunks as Dask's ``array.chunk-size`` allows, until nothing changes:
    the whole-array result. The windows run on the current scheduler's workers (threads, or a
    ``distributed.Client``'s cluster); the returned array holds the final chunks.

    The connectivity must be symmetric about its centre (every standard connectivity is):
    with a one-sided neighbourhood the module's scans and its propagation step in different
    directions, and no chunked form gives its result, so such a footprint raises ValueError.

    >>> import dask.array as da, numpy as np, doodle_images.dask as dd
    >>> mask = da.from_array(np.full((1, 9), 4, np.uint8), chunks=2)
    >>> marker = da.from_array(np.eye(1, 9, 8, dtype=np.uint8), chunks=2)
    >>> dd.reconstruct(marker, mask).compute()
    array([[1, 1, 1, 1, 1, 1, 1, 1, 1]], dtype=uint8)
    """
    marker, mask = da.asarray(marker), da.asarray(mask)
    if marker.shape != mask.shape:
        raise ValueError("marker and mask must have the same shape")
    if not _footprint.symmetric(connectivity):
        raise ValueError("doodle_images.dask.reconstruct takes only a connectivity symmetric about its centre: "
                         "every neighbour's mirror image through the centre must be a neighbour too")
    mask = mask.rechunk(marker.chunks)
    meta = _meta(marker.dtype, marker.ndim)
    if marker.size == 0 or marker.ndim == 0:
        block = functools.partial(_morphology.reconstruct, connectivity=connectivity)
        return da.map_blocks(block, marker, mask, dtype=marker.dtype, meta=meta)
    depth = _footprint.reach(connectivity, marker.shape)
    return _dask_reconstruct.reconstruct(marker, mask, connectivity, depth, meta)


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


def warp(image, coords, kernel="linear", pad="fill", fill=0.0):
    """:func:`doodle_images.warp` of a Dask array: each output chunk from the input blocks it needs.

    ``coords`` (k, *out_shape), a NumPy or Dask array, is cut along its output axes (like the
    image when ``out_shape`` is the image's first k sizes); the output is cut as ``coords``
    along its first axes, and the carried axes stay in one chunk. The box of the image each
    output chunk reads is found from its points before the graph is built (one pass over
    ``coords``). The result equals the whole-array call.

    >>> import dask.array as da, numpy as np, doodle_images.dask as dd
    >>> image = da.from_array(np.arange(16.0).reshape(4, 4), chunks=2)
    >>> coords = np.stack(np.meshgrid(np.arange(4) + 0.5, np.arange(4.0), indexing="ij"))
    >>> dd.warp(image, coords, pad="replicate").compute()[:, 0]
    array([ 2.,  6., 10., 12.])
    """
    return _dask_warp.warp(image, coords, kernel, pad, fill)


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
