#!/usr/bin/env python3
"""Creates, once, the self-signed certificate of the local test service.

Writes certs/localhost.pem and certs/localhost-key.pem beside this file, for
the names localhost and 127.0.0.1. Does nothing when both files exist.
"""
import fcntl
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CERT_DIR = os.path.join(HERE, "certs")
CERT = os.path.join(CERT_DIR, "localhost.pem")
KEY = os.path.join(CERT_DIR, "localhost-key.pem")


def ensure_certificate():
    if os.path.exists(CERT) and os.path.exists(KEY):
        return
    os.makedirs(CERT_DIR, exist_ok=True)
    # Several builds and tests may start at once: one creates the pair.
    with open(os.path.join(CERT_DIR, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not (os.path.exists(CERT) and os.path.exists(KEY)):
            _generate()


def _generate():
    # Generate beside the final files and move them into place, so that a
    # concurrent or interrupted run never leaves half a pair behind.
    with tempfile.TemporaryDirectory(dir=CERT_DIR) as tmp:
        cert, key = os.path.join(tmp, "cert.pem"), os.path.join(tmp, "key.pem")
        subprocess.run(
            [
                "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                "-days", "3650", "-sha256",
                "-subj", "/CN=localhost",
                "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                "-addext", "extendedKeyUsage=serverAuth",
                "-keyout", key, "-out", cert,
            ],
            check=True,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.chmod(key, 0o600)
        os.replace(key, KEY)
        os.replace(cert, CERT)


if __name__ == "__main__":
    try:
        ensure_certificate()
    except (OSError, subprocess.CalledProcessError) as err:
        sys.exit(f"could not create the test certificate: {err}")
