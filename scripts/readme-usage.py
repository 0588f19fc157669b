#!/usr/bin/env python3
"""README.md's user guide (all before "## For developers") as plain text for
Notepad: UTF-8 with a byte-order mark and CRLF line ends, so that Notepad on
Windows 7 reads it as UTF-8 instead of the ANSI code page.

    readme-usage.py README.md OUT.txt
"""
import re
import sys

END = "## For developers"


def plain(line):
    if re.fullmatch(r"!\[[^\]]*\]\([^)]*\)", line.strip()):
        return None  # a picture: nothing to show in a text file
    line = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", line)  # a link: its text
    line = re.sub(r"\*\*(.+?)\*\*", r"\1", line)
    line = re.sub(r"`([^`]*)`", r"\1", line)
    heading = re.match(r"(#+)\s+(.*)", line)
    if heading:
        text = heading.group(2)
        # a title stands out with a rule under it; CJK characters are two columns wide
        width = sum(2 if ord(c) > 0x2E7F else 1 for c in text)
        return text + "\n" + ("=" if len(heading.group(1)) == 1 else "-") * width
    return line


def main(readme, out):
    text = open(readme, encoding="utf-8").read()
    if END not in text:
        sys.exit(f"{readme}: no '{END}' heading ends the user guide")
    lines = [p for p in (plain(l) for l in text[:text.index(END)].splitlines()) if p is not None]
    body = re.sub(r"\n{3,}", "\n\n", "\n".join(lines)).strip("\n") + "\n"
    if re.search(r"\*\*|`|!\[", body):
        sys.exit(f"{readme}: Markdown left in the plain text")
    with open(out, "wb") as f:
        f.write(b"\xef\xbb\xbf" + body.replace("\n", "\r\n").encode("utf-8"))


if __name__ == "__main__":
    main(*sys.argv[1:3])
