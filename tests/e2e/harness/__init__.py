"""End-to-end harness: drives the real program under Xvfb from outside."""
