#!/usr/bin/env python3
"""Writes a UTF-8 text as Windows' Notepad reads it everywhere: CR LF line ends, and a byte-order
mark before a text that is not plain ASCII (older Notepads take such a text for the system's code
page without one).
   notepad_text.py IN OUT"""
import sys

with open(sys.argv[1], encoding="utf-8") as source:
    text = source.read()
encoding = "ascii" if text.isascii() else "utf-8-sig"
with open(sys.argv[2], "w", encoding=encoding, newline="\r\n") as target:
    target.write(text)
