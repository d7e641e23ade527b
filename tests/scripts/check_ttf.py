#!/usr/bin/env python3
"""Checks a TrueType file extracted by Tarnwick against the font it was built from.

usage: check_ttf.py EXTRACTED.ttf ORIGINAL.ttf

The extracted file must be byte for byte the original, and fontTools must parse it: its glyph
table, character map and family name are read.
"""
import sys

from fontTools.ttLib import TTFont


def main(argv):
    if len(argv) != 2:
        raise SystemExit(__doc__)
    extracted, original = argv
    with open(extracted, "rb") as f:
        extracted_bytes = f.read()
    with open(original, "rb") as f:
        original_bytes = f.read()
    if extracted_bytes != original_bytes:
        print(f"{extracted}: {len(extracted_bytes)} bytes differ from {original} "
              f"({len(original_bytes)} bytes)", file=sys.stderr)
        return 1
    font = TTFont(extracted)
    glyphs = font.getGlyphOrder()
    cmap = font.getBestCmap()
    family = font["name"].getDebugName(1)
    font["glyf"][glyphs[-1]]  # decodes a glyph
    if not glyphs or not cmap or ord("A") not in cmap or not family:
        print(f"{extracted}: parsed without glyphs, a character map or a family name",
              file=sys.stderr)
        return 1
    print(f"{extracted}: {family}, {len(glyphs)} glyphs, {len(cmap)} characters")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
