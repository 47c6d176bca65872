#!/usr/bin/env python3
"""Prints every character the game's own texts can show: printable ASCII and each other
character written in the given folders' text files (sources, data assets), icon code points
(the private use areas) left out, for they come from the icon face."""
import pathlib
import sys

TEXT_FILES = {".cpp", ".h", ".json", ".txt", ".csv", ".scenario", ".ini", ".xml"}


def private_use(c):
    o = ord(c)
    return 0xE000 <= o <= 0xF8FF or o >= 0xF0000


def main():
    out, folders = sys.argv[1], sys.argv[2:]
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix not in TEXT_FILES or not path.is_file():
                continue
            text = path.read_text(encoding="utf-8", errors="ignore")
            chars.update(c for c in text if ord(c) >= 0xA0 and not private_use(c))
    pathlib.Path(out).write_text("".join(sorted(chars)), encoding="utf-8")


if __name__ == "__main__":
    main()
