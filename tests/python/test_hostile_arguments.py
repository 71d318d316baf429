"""Hostile arguments: values that hold themselves or nest without end, text without UTF-8 form,
absurd output counts and footprints of billions of elements end as Python errors, at once.

The table of hostile shapes stands in for a fuzz target: a libFuzzer target would have to embed
the interpreter and NumPy in the sanitizer-built fuzz tree, which does not build this package."""
import json
import os
import subprocess
import sys

import numpy as np
import pytest

import doodle_images as di

# Each case builds `value` and passes it to a module; run in a child process, because before
# these checks the conversion recursed until the interpreter died of a segmentation fault.
HOSTILE_SHAPES = {
    "list holding itself": "value = []; value.append(value)",
    "tuple around a list holding itself": "inner = [1.0]; inner.append((inner,)); value = (inner,)",
    "dict holding itself": "value = {}; value['self'] = value",
    "dict holding a list that holds the dict": "value = {'a': []}; value['a'].append(value)",
    "object array holding itself": "value = np.empty(1, object); value[0] = value",
    "object array holding a list that holds it": "value = np.empty((2, 1), object); value[1, 0] = [value]",
    "lists nested 30000 deep": "value = []\nfor _ in range(30000): value = [value]",
    "dicts nested 30000 deep": "value = {}\nfor _ in range(30000): value = {'f': value}",
    "object arrays nested 3000 deep": (
        "value = 1.0\nfor _ in range(3000):\n    box = np.empty(1, object); box[0] = value; value = box"),
    "tuples and dicts alternating 30000 deep": (
        "value = 1.0\nfor k in range(30000): value = (value,) if k % 2 else {'f': value}"),
    "wide list of lists nested 30000 deep": "value = []\nfor _ in range(30000): value = [1.0, 'x', value, ()]",
    # Each conversion of this object makes a new object array that holds it: no value is met
    # twice, so only the depth ends it.
    "object whose array holds the object deep": (
        "class Again:\n    def __array__(self, dtype=None, copy=None):\n"
        "        box = np.empty(1, object); box[0] = self; return box\nvalue = Again()"),
    "2-d object array holding itself twice": "value = np.empty((2, 2), object); value[:] = 0.0; value[1, 1] = value",
}

CHILD = """
import json, sys
import numpy as np
import doodle_images as di
for name, build in json.loads(sys.argv[1]).items():
    scope = {"np": np}
    exec(build, scope)
    try:
        di.call("dilerode", "dilate_binary", scope["value"], 1.0, np.zeros((1, 1)))
        outcome = "accepted"
    except di.ModuleError as e:
        outcome = "ModuleError " + str(e)
    except Exception as e:
        outcome = type(e).__name__ + " " + str(e)
    print(json.dumps([name, outcome]), flush=True)
"""


def test_values_that_hold_themselves_or_nest_without_end_are_value_errors_not_crashes():
    child = subprocess.run([sys.executable, "-c", CHILD, json.dumps(HOSTILE_SHAPES)], capture_output=True,
                           text=True, timeout=120, env=dict(os.environ))
    assert child.returncode == 0, f"the child died with {child.returncode}: {child.stderr[-2000:]}"
    outcomes = dict(json.loads(line) for line in child.stdout.splitlines())
    assert outcomes.keys() == HOSTILE_SHAPES.keys()
    for name, outcome in outcomes.items():
        kind = "deeper than 64 levels" if "deep" in name else "holds itself"
        assert outcome.startswith("ValueError argument 2 of the call to dilerode: ") and kind in outcome, (name, outcome)


def nested_lists(depth):
    value = 2.5
    for _ in range(depth):
        value = [value]
    return value


def test_nesting_up_to_the_limit_passes_and_one_more_level_is_refused(echo):
    out = echo(nested_lists(64))
    for _ in range(63):
        out = out[0, 0]
    assert out[0, 0][0, 0] == 2.5
    with pytest.raises(ValueError, match="argument 2 of the call to .*deeper than 64 levels") as refused:
        echo(nested_lists(65))
    assert not isinstance(refused.value, di.ModuleError)


def test_a_value_met_twice_without_a_cycle_is_no_cycle(echo):
    shared = np.arange(3.0)
    inner = [shared]
    cell = echo([shared, shared, [inner, inner]])
    np.testing.assert_array_equal(cell[0, 1][:, 0], shared)
    assert cell[0, 2][0, 1][0, 0].shape == (3, 1)
    # A struct converts too; the module then refuses it as an argument of its own.
    with pytest.raises(di.ModuleError):
        di.call("dilerode", {"a": inner, "b": inner}, np.zeros((1, 1)))


@pytest.mark.parametrize("value, position", [
    ("\udcff", 1),
    (["ok", "lone \ud800 surrogate"], 1),
    ({"field\udcff": 1.0}, 1),
    ({"field": "\udfff"}, 1),
])
def test_text_without_utf8_form_is_a_unicode_error_naming_the_argument(value, position):
    with pytest.raises(UnicodeError, match=f"argument {position} of the call to dilerode: .*surrogates not allowed"):
        di.call("dilerode", value, np.zeros((1, 1)))


@pytest.mark.parametrize("nargout", [17, 10**8, 10**9, 2**31 - 1])
def test_more_outputs_than_any_module_fills_are_refused_before_the_call(nargout):
    image, nhood = np.ones((2, 2), bool), np.ones((1, 1))
    with pytest.raises(ValueError, match="nargout must be at most 16") as refused:
        di.call("dilerode", "dilate_binary", image, nhood, nhood, nargout=nargout)
    assert not isinstance(refused.value, di.ModuleError)
    outputs = di.call("dilerode", "dilate_binary", image, nhood, nhood, nargout=16)
    assert len(outputs) == 16 and outputs[0].shape == (2, 2) and all(o is None for o in outputs[1:])


HUGE = np.broadcast_to(True, (2**16, 2**16))  # 2^32 elements that occupy one byte


@pytest.mark.parametrize("operation", [
    lambda: di.dilate(np.zeros((4, 4), np.uint8), HUGE),
    lambda: di.erode(np.zeros((4, 4), bool), HUGE),
    lambda: di.dilate(np.zeros((4, 4), np.uint8), np.ones((1, 1)), heights=HUGE),
    lambda: di.reconstruct(np.zeros((4, 4), np.uint8), np.zeros((4, 4), np.uint8), HUGE),
    lambda: di.blend([np.zeros((2, 2))], np.broadcast_to(1.0, (2**31,))),
    lambda: di.dither(np.zeros((2, 2), np.uint8), np.broadcast_to(0.5, (2**30, 3))),
])
def test_footprints_and_weights_beyond_the_host_limit_are_refused_by_size_before_a_copy(operation):
    with pytest.raises(di.ModuleError) as refused:
        operation()
    assert refused.value.identifier == "ql:array:tooLarge"

