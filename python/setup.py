"""Builds the compiled part of doodle_images with the project's own CMake build.

The package's Python files come from this folder; `_core`, the host runtime (libql, libpak) and
the six modules are built from the tree above it and placed in the package folder, where the
runtime finds the modules beside itself. CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs;
DOODLE_CMAKE_BUILD_DIR names an already configured build tree of the project to take the
compiled part from instead of configuring a new one.
"""
import os
import subprocess
import sys
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

SOURCE = Path(__file__).resolve().parent.parent


class BuildWithCMake(build_py):
    def run(self):
        super().run()
        configured = os.environ.get("DOODLE_CMAKE_BUILD_DIR")
        build = Path(configured) if configured else Path(self.build_lib).resolve().parent / "cmake-build"
        if not configured:
            subprocess.check_call(["cmake", "-S", str(SOURCE), "-B", str(build),
                                   "-DCMAKE_BUILD_TYPE=Release", "-DDOODLE_BUILD_DRAWING=OFF",
                                   "-DDOODLE_BUILD_BENCH=OFF", "-DDOODLE_BUILD_TESTS=OFF",
                                   f"-DPython3_EXECUTABLE={sys.executable}"])
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.check_call(["cmake", "--build", str(build), "-j", jobs,
                               "--target", "doodle_images_core", "pak_modules"])
        subprocess.check_call(["cmake", "--install", str(build), "--component", "python",
                               "--prefix", str(Path(self.build_lib).resolve())])


class CompiledDistribution(Distribution):
    """A wheel for this platform and Python only: the package holds compiled code."""

    def has_ext_modules(self):
        return True


# DOODLE_WHEEL_BUILD_BASE moves setuptools' build folder out of the source tree.
setup(cmdclass={"build_py": BuildWithCMake}, distclass=CompiledDistribution,
      options={"build": {"build_base": os.environ.get("DOODLE_WHEEL_BUILD_BASE", "build")}})
