"""Every example in the package's docstrings runs and gives what it shows."""
import doctest
import importlib

import pytest

import doodle_images as di

MODULES = ["doodle_images", "doodle_images._errors", "doodle_images._morphology", "doodle_images._blend",
           "doodle_images._dither", "doodle_images._resize", "doodle_images._warp", "doodle_images.dask"]


@pytest.mark.parametrize("name", MODULES)
def test_examples(name):
    if name == "doodle_images._warp" and not di.module_available("axiswarp"):
        pytest.skip("axiswarp.so is not built")
    module = importlib.import_module(name)
    result = doctest.testmod(module, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.attempted > 0 and result.failed == 0


def test_every_function_has_a_docstring_with_an_example():
    import doodle_images.dask as dd
    for fn in [di.call, di.dilate, di.erode, di.reconstruct, di.blend, di.dither, di.warp, di.resize_rows,
               dd.dilate, dd.erode, dd.reconstruct, dd.blend, dd.dither, dd.warp, dd.resize_rows]:
        assert ">>> " in (fn.__doc__ or ""), fn.__qualname__
