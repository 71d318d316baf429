"""A function on every chunk of a Dask array with a halo from its neighbours, one task a chunk.

``da.map_overlap`` cuts each neighbour's edge in a task of its own, joins the pieces in
another and trims the result in a third: about a dozen tasks for each chunk of a 2-d array,
and on the threaded scheduler every task is a round through the interpreter, which for a fast
module costs more than the call itself. Here one task takes the neighbouring chunks as they
are, joins the edges it needs, calls the function and trims its result.
"""
import itertools

import dask.array as da
from dask.base import tokenize
from dask.highlevelgraph import HighLevelGraph

from ._dask_grid import assemble


def map_with_halo(fn, array, depth, dtype, meta):
    """``fn`` on each chunk of ``array`` widened by ``depth[axis]`` elements of the neighbouring
    chunks on both sides (nothing beyond the array's edges), its result trimmed back to the
    chunk. ``fn`` must return an array of its input's shape. Where a chunk is thinner than the
    halo, which would then reach past the next chunk, ``da.map_overlap`` does it."""
    depths = tuple(int(depth.get(axis, 0)) for axis in range(array.ndim))
    if any(min(c) < max(d, 1) for c, d in zip(array.chunks, depths) if d > 0):
        return da.map_overlap(fn, array, depth=depth, boundary="none", dtype=dtype, meta=meta)
    name = "halo-" + tokenize(fn, depths, array)
    layer = {}
    for chunk in itertools.product(*(range(len(c)) for c in array.chunks)):
        sides = tuple(_sides(i, len(c), d) for i, c, d in zip(chunk, array.chunks, depths))
        neighbours = [(array.name,) + tuple(i + o for i, o in zip(chunk, offsets)) for offsets in itertools.product(*sides)]
        layer[(name,) + chunk] = (_call_with_halo, fn, sides, depths, neighbours)
    graph = HighLevelGraph.from_collections(name, layer, dependencies=[array])
    return da.Array(graph, name, array.chunks, dtype=dtype, meta=meta)


def _sides(index, count, depth):
    """The neighbours along one axis a chunk takes its halo from: -1 before, 0 itself, 1 after."""
    if depth == 0:
        return (0,)
    return tuple(o for o in (-1, 0, 1) if 0 <= index + o < count)


def _edge(offset, depth):
    """The part of a neighbour along one axis that falls in the halo."""
    return slice(-depth, None) if offset < 0 else slice(None, depth) if offset > 0 else slice(None)


def _call_with_halo(fn, sides, depths, neighbours):
    parts = [tuple(_edge(o, d) for o, d in zip(offsets, depths)) for offsets in itertools.product(*sides)]
    widened = assemble(neighbours, parts, [len(s) for s in sides]) if len(parts) > 1 else neighbours[0]
    result = fn(widened)
    keep = []
    for s, d, n in zip(sides, depths, result.shape):
        before, after = (d if s[0] < 0 else 0), (d if s[-1] > 0 else 0)
        keep.append(slice(before, n - after))
    return result[tuple(keep)]

