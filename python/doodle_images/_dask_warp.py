"""Resampling of a Dask array: each output chunk from the input blocks its points need.

The points of an output chunk span a box of the image; with the kernel's reach and a pixel
around it, that box (clipped to the image) is all the chunk reads, so the module sees the
image's own edges wherever the points come near them. Where the box is cut short by the
image's edge and the padding fetches samples from the far side ("circular", "symmetric"), or
where a point is not finite, the chunk reads the whole axis instead.

Within the box, the module sees the coordinates moved by the box's corner. The move is exact:
the whole-array call adds 1 to each coordinate, and the point moved by the corner's whole
number is the same double as that sum less the corner; the module's distances to its taps are
then the same doubles, so every sample and weight is the one the whole-array call computes.
"""
import functools
import math

import dask
import dask.array as da
import numpy as np
from dask.highlevelgraph import HighLevelGraph

from . import _warp
from ._dask_grid import Grid, assemble

_FAR_SIDE = ("circular", "symmetric")


def _half_widths(kernel, k):
    """Each transformed axis's kernel half-width (nearest neighbour: 1)."""
    kernels = _warp._kernel(kernel)
    if isinstance(kernels, tuple) or not kernels:
        kernels = [kernels] * k
    widths = [float(entry[0]) if isinstance(entry, tuple) else 1.0 for entry in kernels]
    if len(widths) != k:
        widths = [max(widths)] * k
    return widths


def _box(block, axis, size, half_width, pad):
    """The pixels [lo, hi) of one axis the points of ``block`` need: their taps and a pixel more."""
    points = block[axis]
    if points.size == 0:
        return 0, min(1, size)
    if not np.isfinite(points).all():
        return 0, size
    reach = math.ceil(half_width) + 1
    lo, hi = math.floor(points.min()) - reach, math.ceil(points.max()) + reach + 1
    if pad in _FAR_SIDE and (lo < 0 or hi > size):
        return 0, size
    # The first tap is found from the point less the half-width; only a whole half-width keeps
    # that difference the same double when the point moves, so other kernels start at 0.
    lo = min(max(lo, 0), size - 1) if float(half_width).is_integer() else 0
    return lo, min(max(hi, lo + 1), size)


def _boxes(coords, sizes, half_widths, pad):
    """The box of every coordinate chunk, computed where the coordinates are."""
    def of_block(block):
        return [_box(block, axis, size, width, pad) for axis, (size, width) in enumerate(zip(sizes, half_widths))]

    blocks = coords.to_delayed().reshape(coords.numblocks[1:])
    boxes = dask.compute(*[dask.delayed(of_block)(b) for b in blocks.ravel()])
    return dict(zip(np.ndindex(*blocks.shape), boxes))


def _warp_piece(blocks, coords, parts, grid_shape, box, kernel, pad, fill):
    region = assemble(blocks, parts, grid_shape)
    coords = np.array(coords, dtype=np.float64)
    for axis, (lo, _) in enumerate(box):
        if lo > 0:
            coords[axis] = ((coords[axis] + 1.0) - lo) - 1.0
    return _warp.warp(region, coords, kernel, pad, fill)


def warp(image, coords, kernel, pad, fill):
    image = da.asarray(image)
    if isinstance(coords, da.Array):
        coords = coords.astype(np.float64)
    else:
        coords = np.asarray(coords, dtype=np.float64)
    if coords.ndim < 2 or not 1 <= coords.shape[0] <= max(image.ndim, 1):
        raise ValueError("coords must be (k, *out_shape) with 1 <= k <= image.ndim")
    k, out_shape = coords.shape[0], coords.shape[1:]
    if not isinstance(coords, da.Array):
        # Points laid out like the image are cut like it; others as Dask sees fit.
        chunks = ((k,),) + image.chunks[:k] if out_shape == image.shape[:k] else "auto"
        coords = da.from_array(coords, chunks=chunks)
    coords = coords.rechunk({0: -1})
    image = image.rechunk({axis: -1 for axis in range(k, image.ndim)})
    grid = Grid(image.chunks)
    boxes = _boxes(coords, image.shape[:k], _half_widths(kernel, k), pad)
    carried = image.shape[k:]
    name = "warp-" + dask.base.tokenize(image, coords, kernel, pad, fill)
    layer = {}
    for index, box in boxes.items():
        chunks, parts, grid_shape = grid.window(list(box) + [(0, n) for n in carried])
        piece = functools.partial(_warp_piece, parts=parts, grid_shape=grid_shape, box=box, kernel=kernel, pad=pad,
                                  fill=fill)
        layer[(name,) + index + (0,) * len(carried)] = (piece, [(image.name,) + c for c in chunks],
                                                        (coords.name, 0) + index)
    graph = HighLevelGraph.from_collections(name, layer, dependencies=[image, coords])
    chunks = coords.chunks[1:] + tuple((n,) for n in carried)
    return da.Array(graph, name, chunks, dtype=image.dtype, meta=np.empty((0,) * len(chunks), image.dtype))
