"""Runs one test inside its own X display and D-Bus session (see runner.py).

  python3 -m harness.session TEST_ID
"""

import sys
import unittest

from harness.desktop import DesktopUnavailable

# Exit status when the test's desktop itself did not come up: the runner
# tries the test once more in a fresh session.
DESKTOP_UNAVAILABLE = 75


def main():
    test_id = sys.argv[1]
    suite = unittest.defaultTestLoader.loadTestsFromName(test_id)
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    ok = result.wasSuccessful() and result.testsRun > 0 and not result.skipped
    problems = result.errors + result.failures
    if problems and all(DesktopUnavailable.__name__ in text for _, text in problems):
        sys.exit(DESKTOP_UNAVAILABLE)
    if result.skipped:
        print(f"{test_id}: skipped, counted as a failure: {result.skipped[0][1]}")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
