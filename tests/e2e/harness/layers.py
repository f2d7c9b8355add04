"""Which end-to-end tests the asan layer of scripts/test runs.

The sanitized program runs about twice as slowly, so that layer takes the tests
that drive every part of the back end (bridge, navigation and hand-overs,
pop-ups, downloads, notifications and their clicks, web process recovery, keys
and find bar, geometry, single instance, profile lock, shutdown) and leaves out
the ones that mostly wait for the poll's clock. A test module joins it whole
with ``ASAN = True``; a test class or method with the ``@asan`` decorator.

    python3 tests/e2e/harness/layers.py asan

prints the names of what is marked, one a line, as tests/e2e/run takes them.
"""

import sys
import unittest
from pathlib import Path

_MARK = "asan_layer"


def asan(item):
    """Puts a test class or a test method into the asan layer."""
    setattr(item, _MARK, True)
    return item


def asan_name(test):
    """The name under which TEST is in the asan layer (its module's, its
    class's or its own), or None."""
    cls = type(test)
    module = sys.modules[cls.__module__]
    if getattr(module, "ASAN", False):
        return module.__name__
    # The class's own mark: a subclass of a marked class is not marked.
    if vars(cls).get(_MARK, False):
        return f"{module.__name__}.{cls.__qualname__}"
    if getattr(getattr(cls, test._testMethodName), _MARK, False):
        return test.id()
    return None


def asan_names(tests):
    """The asan layer's names over TESTS, each once, in their order."""
    names = []
    for test in tests:
        if isinstance(test, unittest.loader._FailedTest):
            raise ImportError(f"{test.id()}: {test._exception}")
        name = asan_name(test)
        if name and name not in names:
            names.append(name)
    return names


def main():
    if sys.argv[1:] != ["asan"]:
        print("usage: layers.py asan", file=sys.stderr)
        return 2
    sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
    from harness.runner import tests

    print("\n".join(asan_names(tests())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
