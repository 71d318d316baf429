"""Reconstruction of Dask arrays that works only where values still change.

Reconstructing any window of the array (a group of chunks with the halo around it) from the
current values can only raise them towards the whole-array result, never past it. So the
chunks are settled window by window, as often as needed, in any order:

- the first pass settles every chunk with its halo;
- afterwards, a chunk is settled again only when values changed within its reach (its halo),
  in a chunk settled by another window; windows then join as many neighbouring chunks as
  Dask's own chunk size (``array.chunk-size``) allows, so a value that travels far crosses
  many chunks in one call; the groups are shifted by half a group every other round, so no
  seam stays a seam for two rounds;
- when no chunk is left to settle, every chunk is at the fixed point of its own halo, which is
  the whole-array result.

A window's halo only feeds it: the values the window computes there are dropped, as the chunk
they belong to is settled by its own window. Each round hands the changed groups' windows to
the current scheduler's workers (``_dask_workers``); the chunks stay where they were computed
and only where each chunk changed comes back.
"""
import itertools
import math
import time

import dask
import numpy as np
from dask.utils import parse_bytes

from . import _dask_workers, _morphology
from ._dask_grid import Grid, assemble


class _Groups:
    """Chunks joined into groups of ``size`` along each axis, the first group ``shift`` chunks short."""

    def __init__(self, grid, size, shift):
        self.grid, self.size, self.shift = grid, size, shift

    def of(self, chunk):
        return tuple((i + o) // b for i, o, b in zip(chunk, self.shift, self.size))

    def chunk_ranges(self, group):
        return [(max(g * b - o, 0), min((g + 1) * b - o, n))
                for g, b, o, n in zip(group, self.size, self.shift, self.grid.counts)]


def _group_size(grid, itemsize):
    """Per axis, how many chunks join a window: as many as keep it within Dask's own chunk size.

    Every axis that is split takes the same power of two, at least 1 and at most its chunks.
    """
    budget = parse_bytes(dask.config.get("array.chunk-size"))
    largest = itemsize * math.prod(max(c) + 2 * d for c, d in zip(grid.chunks, grid.depth))
    side = 1
    while any(side < n for n in grid.counts) and largest * math.prod(min(2 * side, n) for n in grid.counts) <= budget:
        side *= 2
    return tuple(min(side, n) for n in grid.counts)


def _changed_box(new, old):
    """The smallest box [lo, hi) per axis holding every element that changed, or None."""
    where = np.nonzero(new != old)
    if not len(where[0]):
        return None
    return tuple((int(w.min()), int(w.max()) + 1) for w in where)


def _settle(markers, masks, parts, grid_shape, pieces, connectivity):
    """Reconstructs one window; returns each chunk's changed box and the seconds in the module, then its chunks."""
    marker = assemble(markers, parts, grid_shape)
    mask = assemble(masks, parts, grid_shape)
    start = time.perf_counter()
    result = _morphology.reconstruct(marker, mask, connectivity)
    seconds = time.perf_counter() - start
    new = [result[tuple(slice(lo, hi) for lo, hi in piece)].copy(order="K") for piece, _ in pieces]
    boxes = tuple(_changed_box(n, markers[old]) for n, (_, old) in zip(new, pieces))
    return (boxes, seconds, *new)


class _Rounds:
    """The chunks of the current marker and of the mask, where the workers keep them, and the rounds that settle them."""

    def __init__(self, workers, marker, mask, connectivity, depth, log):
        self.workers = workers
        self.grid = Grid(marker.chunks, depth)
        self.connectivity = connectivity
        self.marker = dict(zip(self.grid.all_chunks(), workers.chunks(marker)))
        self.mask = dict(zip(self.grid.all_chunks(), workers.chunks(mask)))
        self.log = log

    def window(self, groups, group):
        """The arguments of the call that settles one group of chunks, and the group's chunks."""
        grid = self.grid
        ranges = groups.chunk_ranges(group)
        pixels = [grid.with_halo(axis, *r) for axis, r in enumerate(ranges)]
        inputs, parts, grid_shape = grid.window(pixels)
        place = {chunk: i for i, chunk in enumerate(inputs)}
        own = list(itertools.product(*(range(*r) for r in ranges)))
        pieces = []
        for chunk in own:
            span = [grid.span(axis, i, i + 1) for axis, i in enumerate(chunk)]
            pieces.append(([(lo - p[0], hi - p[0]) for (lo, hi), p in zip(span, pixels)], place[chunk]))
        call = ([self.marker[c] for c in inputs], [self.mask[c] for c in inputs], parts, grid_shape, pieces,
                self.connectivity)
        return call, own

    def run(self, groups, dirty):
        """Settles every group holding a dirty chunk; returns the chunks to settle next."""
        start = time.perf_counter()
        windows = [self.window(groups, g) for g in {groups.of(c): None for c in dirty}]
        results, tasks = self.workers.settle(_settle, [call for call, _ in windows])
        following = set()
        for ((boxes, _), chunks), (_, own) in zip(results, windows):
            for box, value, chunk in zip(boxes, chunks, own):
                if box is not None:
                    self.marker[chunk] = value
                    following.update(c for c in self.grid.within_reach(chunk, box) if groups.of(c) != groups.of(chunk))
        if self.log is not None:
            self.log.append({"windows": len(windows), "chunks": sum(len(own) for _, own in windows), "tasks": tasks,
                             "seconds": time.perf_counter() - start,
                             "module_seconds": sum(seconds for (_, seconds), _ in results),
                             "longest_module_seconds": max(seconds for (_, seconds), _ in results)})
        return following

    def result(self, dtype, meta):
        return self.workers.array(self.marker, self.grid.chunks, dtype, meta)


def reconstruct(marker, mask, connectivity, depth, meta, log=None):
    """The reconstruction of Dask arrays ``marker`` under ``mask`` (same chunks), settled round by round.

    ``log``, a list, receives one entry per round: windows and chunks computed, tasks handed to
    the workers, seconds of the round, seconds inside the module (summed over the windows) and
    the longest window's seconds inside the module.
    """
    workers = _dask_workers.for_current_scheduler()
    try:
        return _settle_all(_Rounds(workers, marker, mask, connectivity, depth, log), marker.dtype, meta)
    finally:
        workers.close()


def _settle_all(rounds, dtype, meta):
    grid = rounds.grid
    dirty = rounds.run(_Groups(grid, (1,) * len(grid.counts), (0,) * len(grid.counts)), list(grid.all_chunks()))
    size = _group_size(grid, dtype.itemsize)
    for number in itertools.count():
        if not dirty:
            break
        shift = tuple(b // 2 if number % 2 and b < n else 0 for b, n in zip(size, grid.counts))
        dirty = rounds.run(_Groups(grid, size, shift), dirty)
    return rounds.result(dtype, meta)
