"""A start of the program that fails: its message on standard error and its
dialog, whose text a test build puts on the dialog's X window."""

import subprocess

from . import x11
from .paths import program
from .wait import wait_until

DIALOG_TITLE = "No se pudo abrir Quillora"


def failed_start(env, timeout=30):
    """Starts the program, expecting it to fail: waits for its dialog, reads
    its text and closes it as the user would. Returns (exit status, standard
    error, the dialog's text)."""
    process = subprocess.Popen([str(program())], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    try:
        dialog = wait_until(lambda: (x11.titled(DIALOG_TITLE) or [None])[0], timeout,
                            "the dialog of the failed start")
        text = x11.text_property(dialog, "_QUILLORA_DIALOG_TEXT")
        x11.close(dialog)
        _out, err = process.communicate(timeout=timeout)
    finally:
        if process.poll() is None:
            process.kill()
            process.communicate()
    return process.returncode, err.decode(errors="replace"), text
