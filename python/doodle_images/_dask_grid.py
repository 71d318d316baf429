"""The chunk grid of a Dask array: where chunks start, which chunks a window needs, and the window itself."""
import itertools

import numpy as np


class Grid:
    """Where a Dask array's chunks start along each axis, and how far a window's halo reaches."""

    def __init__(self, chunks, depth=None):
        depth = depth or {}
        self.chunks = tuple(tuple(c) for c in chunks)
        self.starts = [np.cumsum((0,) + c) for c in self.chunks]
        self.shape = tuple(int(s[-1]) for s in self.starts)
        self.counts = tuple(len(c) for c in chunks)
        self.depth = tuple(depth.get(axis, 0) for axis in range(len(chunks)))

    def span(self, axis, first, last):
        """The pixels of chunks first to last - 1 along an axis."""
        return int(self.starts[axis][first]), int(self.starts[axis][last])

    def with_halo(self, axis, first, last):
        lo, hi = self.span(axis, first, last)
        return max(lo - self.depth[axis], 0), min(hi + self.depth[axis], self.shape[axis])

    def covering(self, axis, lo, hi):
        """The chunks (first, last + 1) that hold any of the pixels lo to hi - 1 along an axis."""
        s = self.starts[axis]
        hit = np.nonzero((s[:-1] < hi) & (s[1:] > lo))[0]
        return (int(hit[0]), int(hit[-1]) + 1) if len(hit) else (0, 0)

    def all_chunks(self):
        return itertools.product(*(range(n) for n in self.counts))

    def within_reach(self, chunk, box):
        """Every chunk whose halo holds pixels of ``box`` ([lo, hi) per axis, from the corner of ``chunk``)."""
        ranges = []
        for axis, (i, (lo, hi)) in enumerate(zip(chunk, box)):
            start = int(self.starts[axis][i])
            ranges.append(self.covering(axis, start + lo - self.depth[axis], start + hi + self.depth[axis]))
        return itertools.product(*(range(*r) for r in ranges))


    def window(self, pixels):
        """The chunks that hold the pixels [lo, hi) given per axis, in row-major order, with the
        part of each inside the window (slices from the chunk's corner) and the grid they make."""
        around = [self.covering(axis, lo, hi) for axis, (lo, hi) in enumerate(pixels)]
        chunks = list(itertools.product(*(range(*r) for r in around)))
        parts = []
        for chunk in chunks:
            part = []
            for axis, (i, (lo, hi)) in enumerate(zip(chunk, pixels)):
                start, stop = self.span(axis, i, i + 1)
                part.append(slice(max(lo, start) - start, min(hi, stop) - start))
            parts.append(tuple(part))
        return chunks, parts, [last - first for first, last in around]


def assemble(blocks, parts, grid_shape):
    """One array from the given parts of chunks listed in row-major order of their positions in a
    grid of ``grid_shape``."""
    return np.block(_nest([b[p] for b, p in zip(blocks, parts)], grid_shape))


def _nest(blocks, grid_shape):
    if len(grid_shape) == 1:
        return blocks
    step = len(blocks) // grid_shape[0]
    return [_nest(blocks[i * step:(i + 1) * step], grid_shape[1:]) for i in range(grid_shape[0])]
