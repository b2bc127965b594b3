#!/usr/bin/env python3
"""Writes a UTF-8 text as Windows' Notepad reads it everywhere: a BOM and CR LF line ends.
   notepad_text.py IN OUT"""
import sys

with open(sys.argv[1], encoding="utf-8") as source:
    text = source.read()
with open(sys.argv[2], "w", encoding="utf-8-sig", newline="\r\n") as target:
    target.write(text)
