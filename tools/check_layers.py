#!/usr/bin/env python3
"""Checks the layering of src/ from each file's #include lines:

- src/app (the rules) and src/url include only the C++ standard library,
  the few platform-free libraries listed below, their own folders and the
  shared seam (src/shell/*.h, not a back end); they hold no platform
  conditional (_WIN32, __linux__, ...).
- src/url includes nothing of src/app or src/shell.
- src/shell (the seam and every back end) includes nothing of src/app.
- A back end includes no other back end.

Usage: tools/check_layers.py [ROOT]   (ROOT: the repository, by default this
file's parent's parent). Prints each violation as FILE:LINE: reason, and
exits 1 when there is one.
"""

import re
import sys
from pathlib import Path

# The C++ standard library's headers (and the C ones in their C++ form).
STANDARD = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
exception execution expected filesystem format forward_list fstream functional future
initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
regex scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
stop_token streambuf string string_view syncstream system_error thread tuple type_traits
typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
""".split())

# Libraries the rules may use: they run the same on every platform.
PORTABLE_LIBRARIES = ("nlohmann/", "brotli/", "unicode/")

# Headers the build generates into the rules' include path.
GENERATED = {"build_config.h", "permissions_grant.h"}

BACK_ENDS = ("gtk", "windows")

PLATFORM_CONDITIONAL = re.compile(
    r"^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b(_WIN32|_WIN64|__linux__|__APPLE__|__unix__|G_OS_\w+|GDK_WINDOWING_\w+)\b")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def shared_seam(name):
    """A header of src/shell itself, not of a back end's folder."""
    return name.startswith("shell/") and name.count("/") == 1


def check_core(layer, bracket, name):
    if bracket == "<":
        if name in STANDARD or name.startswith(PORTABLE_LIBRARIES):
            return None
        return f"{layer} includes <{name}>, which is not the standard library nor a portable library"
    if name in GENERATED or name.startswith(f"{layer}/"):
        return None
    if layer == "app" and (name.startswith("url/") or shared_seam(name)):
        return None
    return f'{layer} includes "{name}" from a layer it may not reach'


def check_shell(rel, bracket, name):
    if bracket == '"' and name.startswith("app/"):
        return f'the shell includes "{name}": back ends and the seam never reach the rules'
    parts = rel.parts  # ("shell", "gtk", ...)
    if bracket == '"' and len(parts) > 2 and parts[1] in BACK_ENDS:
        for other in BACK_ENDS:
            if other != parts[1] and name.startswith(f"shell/{other}/"):
                return f'the {parts[1]} back end includes "{name}" of the {other} back end'
    return None


def violations(root):
    src = root / "src"
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".hpp", ".cc") or not path.is_file():
            continue
        rel = path.relative_to(src)
        layer = rel.parts[0]
        text = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(text, 1):
            where = f"{path.relative_to(root)}:{number}"
            if layer in ("app", "url") and PLATFORM_CONDITIONAL.match(line):
                yield f"{where}: {layer} holds a platform conditional: {line.strip()}"
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, name = match.groups()
            if layer in ("app", "url"):
                reason = check_core(layer, bracket, name)
            elif layer == "shell":
                reason = check_shell(rel, bracket, name)
            else:
                reason = None
            if reason:
                yield f"{where}: {reason}"


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    found = list(violations(root))
    for line in found:
        print(line)
    if found:
        print(f"layers: {len(found)} include(s) cross a layer's boundary")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
