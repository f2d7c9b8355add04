"""Waiting for a condition with a deadline, instead of fixed sleeps."""

import time


class Timeout(AssertionError):
    """A condition did not come true in time (reported as a test failure)."""


def wait_until(condition, timeout, what, interval=0.1):
    """Polls `condition` until it returns a truthy value, which is returned.

    Exceptions raised by the condition count as "not yet"; the last one is
    named in the failure so that a broken probe is not mistaken for a slow one.
    """
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except Exception as error:  # noqa: BLE001 - reported below
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            raise Timeout(f"timed out after {timeout:g} s waiting for {what}{detail}")
        time.sleep(interval)


def stays(condition, duration, what, interval=0.2):
    """Asserts that `condition` holds during the whole of `duration` seconds."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        if not condition():
            raise AssertionError(f"expected {what} to hold for {duration:g} s")
        time.sleep(interval)


def unchanged(observe, duration, what, interval=0.2):
    """Asserts that `observe()` gives the same value for `duration` seconds."""
    before = observe()
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        now = observe()
        if now != before:
            raise AssertionError(f"{what} changed: {before!r} became {now!r}")
        time.sleep(interval)
