"""A build for tests (trusting the test certificate, with the control socket)
never becomes a package: cpack, given the program under test's own build
folder, refuses it and writes no package."""

import subprocess
import tempfile
import unittest
from pathlib import Path

from harness.paths import program


def build_folder():
    """The build folder of the program under test: the nearest folder above
    it that holds a CPack configuration."""
    for folder in program().resolve().parents:
        if (folder / "CPackConfig.cmake").exists():
            return folder
    raise AssertionError(f"no CPackConfig.cmake above {program()}")


def cache_value(folder, name):
    for line in (folder / "CMakeCache.txt").read_text(encoding="utf-8").splitlines():
        if line.startswith(name + ":"):
            return line.split("=", 1)[1]
    return None


class TestPackaging(unittest.TestCase):
    def test_the_test_build_cannot_be_packaged(self):
        folder = build_folder()
        # What makes it a build for tests.
        self.assertTrue(cache_value(folder, "QUILLORA_DEV_TRUST_CERT"))
        self.assertEqual(cache_value(folder, "QUILLORA_TEST_HOOKS"), "ON")

        with tempfile.TemporaryDirectory(prefix="qlr-package-") as out:
            run = subprocess.run(["cpack", "-G", "DEB", "--config", str(folder / "CPackConfig.cmake"),
                                  "-B", out], cwd=out, capture_output=True, text=True, timeout=120)
            self.assertNotEqual(run.returncode, 0, run.stdout + run.stderr)
            # CMake wraps a message's lines at a width of its own.
            said = " ".join(run.stderr.split())
            self.assertIn("trusts the test certificate", said)
            self.assertIn("is not packaged", said)
            self.assertEqual(list(Path(out).rglob("*.deb")), [])
