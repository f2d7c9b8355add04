"""Where the harness finds the program, the test service and its certificate."""

import os
from pathlib import Path

REPO = Path(__file__).resolve().parents[3]
E2E = REPO / "tests" / "e2e"
FIXTURES = E2E / "fixtures"
SERVICE_DIR = REPO / "tests" / "service"
SERVICE_SCRIPT = SERVICE_DIR / "server.py"
CERT = SERVICE_DIR / "certs" / "localhost.pem"
CERT_KEY = SERVICE_DIR / "certs" / "localhost-key.pem"
LOG_DIR = Path(os.environ.get("QUILLORA_E2E_LOGS", REPO / "build" / "e2e-logs"))


# Time limits of the program's own promptness (a second start returns within
# 2 s) are multiplied by this; a sanitized build starts several times slower.
SLOWDOWN = float(os.environ.get("QUILLORA_E2E_SLOWDOWN", "1"))


def program():
    """The program under test: $QUILLORA_BIN, or the dev build (at the top of
    its build folder, or where CMake leaves it)."""
    if "QUILLORA_BIN" in os.environ:
        return Path(os.environ["QUILLORA_BIN"])
    candidates = [REPO / "build" / "dev" / "quillora", REPO / "build" / "dev" / "src" / "main" / "quillora"]
    return next((c for c in candidates if c.exists()), candidates[0])
