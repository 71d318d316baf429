"""Shared by the Python tests: they import the package built into build/python (PYTHONPATH set by ctest)."""
import os

import pytest

import doodle_images as di

# The resampling tests run once axiswarp.so is built.
requires_axiswarp = pytest.mark.skipif(not di.module_available("axiswarp"), reason="axiswarp.so is not built")


@pytest.fixture
def echo():
    """The runtime tests' probe module, which hands its second input back (the runtime copies it)."""
    path = os.environ.get("DOODLE_PROBE_MODULE", "")
    if not os.path.isfile(path):
        pytest.skip("the probe module is not built")
    return lambda value: di.call(path, "echo", value)
