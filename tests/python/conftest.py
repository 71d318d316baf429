"""Shared by the Python tests: they import the package built into build/python (PYTHONPATH set by ctest)."""
import pytest

import doodle_images as di

# The resampling tests run once axiswarp.so is built.
requires_axiswarp = pytest.mark.skipif(not di.module_available("axiswarp"), reason="axiswarp.so is not built")
