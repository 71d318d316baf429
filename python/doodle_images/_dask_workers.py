"""Where the windows of a chunked reconstruction run: the threads of this process, or a cluster.

A round settles a handful of windows and needs their results before the next one starts, so it
hands them to the workers directly instead of building a Dask graph per round: on the local
schedulers a pool of threads (the modules release the GIL) holds the chunks as NumPy arrays; on
a ``distributed.Client`` the chunks stay on the workers as futures, and only what a window
reports about its chunks comes back.
"""
import concurrent.futures
import operator
import os
import uuid

import dask
import dask.array as da
from dask.highlevelgraph import HighLevelGraph


def for_current_scheduler():
    """The workers of the scheduler Dask would use now."""
    get = dask.base.get_scheduler()
    client = getattr(get, "__self__", None)
    if client is not None and hasattr(client, "submit") and hasattr(client, "gather"):
        return ClusterWorkers(client)
    if get is dask.local.get_sync:
        return LocalWorkers(1)
    return LocalWorkers(dask.config.get("num_workers", None) or os.cpu_count() or 1)


def _as_array(name, values, chunks, dtype, meta):
    layer = {(name,) + chunk: value for chunk, value in values.items()}
    graph = HighLevelGraph.from_collections(name, layer, dependencies=())
    return da.Array(graph, name, chunks, dtype=dtype, meta=meta)


class LocalWorkers:
    def __init__(self, threads):
        self.pool = concurrent.futures.ThreadPoolExecutor(threads) if threads > 1 else None

    def close(self):
        if self.pool is not None:
            self.pool.shutdown()

    def chunks(self, array):
        """The chunks of a Dask array as NumPy arrays, in row-major order of their positions."""
        return list(dask.compute(*array.to_delayed().ravel()))

    def settle(self, fn, calls):
        """Runs ``fn(*call)`` for each call; returns each result's head (its first two items) and
        its chunks, and the number of tasks it took."""
        if self.pool is None or len(calls) == 1:
            results = [fn(*call) for call in calls]
        else:
            results = list(self.pool.map(lambda call: fn(*call), calls))
        return [(result[:2], list(result[2:])) for result in results], len(calls)

    def array(self, values, chunks, dtype, meta):
        return _as_array("reconstruct-" + uuid.uuid4().hex, values, chunks, dtype, meta)


class ClusterWorkers:
    def __init__(self, client):
        self.client = client

    def close(self):
        pass

    def chunks(self, array):
        import distributed
        persisted = self.client.persist(array)
        futures = {future.key: future for future in distributed.futures_of(persisted)}
        return [futures[key] for key in _flat(persisted.__dask_keys__())]

    def settle(self, fn, calls):
        submit = self.client.submit
        results = [submit(fn, *call, pure=False) for call in calls]
        heads = self.client.gather([submit(operator.getitem, r, slice(0, 2), pure=False) for r in results])
        pieces = []
        for head, result in zip(heads, results):
            # Only the chunks that changed are taken out of the window's result.
            pieces.append([submit(operator.getitem, result, 2 + i, pure=False) if box is not None else None
                           for i, box in enumerate(head[0])])
        tasks = len(results) * 2 + sum(p is not None for chunk in pieces for p in chunk)
        return list(zip(heads, pieces)), tasks

    def array(self, values, chunks, dtype, meta):
        return _as_array("reconstruct-" + uuid.uuid4().hex, values, chunks, dtype, meta)


def _flat(keys):
    if isinstance(keys, list):
        for k in keys:
            yield from _flat(k)
    else:
        yield keys
