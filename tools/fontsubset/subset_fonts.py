#!/usr/bin/env python3
"""Bundled fonts: the Noto fonts of the text chain cut down to the characters the game's own texts
use (every locale, UI package, table and string of the code, in all ten languages, plus the emoji
of the tile sets and the printable Latin and Cyrillic ranges that numbers and players' names need).

    subset_fonts.py --assets assets --src src --out build/<preset>/gen [--stamp FILE]

Writes <out>/fonts/<the system font's file name>. Layout features, hinting and names are kept
whole, so every glyph the game draws comes out exactly as from the full font; a character outside
the subset falls back to the system's fonts at run time, or to the replacement box (.notdef).
"""
import argparse
import concurrent.futures
import logging
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

FONT_DIRS = ["/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto", "/usr/share/fonts/noto",
             "/usr/share/fonts/noto-cjk", "/usr/share/fonts/google-noto", "/usr/share/fonts/google-noto-cjk",
             "/usr/share/fonts/google-noto-emoji", "/usr/local/share/fonts"]
FONTS = ["NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSansArabic-Regular.ttf", "NotoSansArabic-Bold.ttf",
         "NotoSansCJK-Regular.ttc", "NotoSansCJK-Bold.ttc", "NotoColorEmoji.ttf"]
TEXT_EXT = {".json", ".xml", ".txt", ".tsv", ".cpp", ".h", ""}
# Digits, punctuation and letters that scores, prices and players' names are made of.
RANGES = [(0x20, 0x7E), (0xA0, 0x17F), (0x2000, 0x206F), (0x20A0, 0x20BF), (0x2190, 0x21FF),
          (0x2600, 0x26FF), (0x0400, 0x045F), (0x3000, 0x303F), (0xFF01, 0xFF5E), (0xFFFD, 0xFFFD)]


def collect(paths):
    chars = set()
    for root in paths:
        if os.path.isfile(root):
            with open(root, encoding="utf-8") as fh:
                chars.update(fh.read())
            continue
        for base, _, files in os.walk(root):
            for f in files:
                if os.path.splitext(f)[1] not in TEXT_EXT:
                    continue
                try:
                    with open(os.path.join(base, f), encoding="utf-8") as fh:
                        chars.update(fh.read())
                except (UnicodeDecodeError, OSError):
                    continue
    for a, b in RANGES:
        chars.update(chr(c) for c in range(a, b + 1))
    # Emoji sequences need their joiners and selectors; their glyphs come from the font's ligatures.
    chars.update("\u200d\ufe0f\u20e3")
    chars.update(chr(c) for c in range(0x1F3FB, 0x1F400))  # skin tones
    return {ord(c) for c in chars if ord(c) >= 0x20}


def options():
    o = subset.Options()
    o.layout_features = ["*"]
    o.name_IDs = ["*"]
    o.name_languages = ["*"]
    o.name_legacy = True
    o.notdef_outline = True
    o.notdef_glyph = True
    o.glyph_names = False
    o.hinting = True
    o.legacy_kern = True
    o.symbol_cmap = True
    o.layout_closure = True
    o.drop_tables = []
    o.no_subset_tables += ["BASE"]  # baselines: kept as they are
    return o


def find(name):
    for d in FONT_DIRS:
        p = os.path.join(d, name)
        if os.path.exists(p):
            return p
    return None


def subset_face(src, number, unicodes, glyphs=None):
    face = TTFont(src, fontNumber=number)
    s = subset.Subsetter(options())
    s.populate(unicodes=unicodes, glyphs=glyphs or [])
    s.subset(face)
    return face


def subset_font(src, dst, unicodes):
    if src.endswith(".ttc"):
        # The faces of a collection (Japanese, Korean, Simplified and Traditional Chinese forms)
        # share one glyph table and differ in their character maps and regional substitutions: each
        # face keeps every glyph any face needs, so the table stays one shared table.
        count = len(TTCollection(src, lazy=True).fonts)
        keep = set()
        for i in range(count):
            keep.update(subset_face(src, i, unicodes).getGlyphOrder())
        out = TTCollection()
        out.fonts = [subset_face(src, i, unicodes, sorted(keep)) for i in range(count)]
        out.save(dst + ".tmp", shareTables=True)
    else:
        subset_face(src, 0, unicodes).save(dst + ".tmp")
    os.replace(dst + ".tmp", dst)


def main():
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)  # "BASE NOT subset" is expected
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True)
    ap.add_argument("--src", action="append", default=[], help="code whose strings are shown (repeatable)")
    ap.add_argument("--out", required=True)
    ap.add_argument("--stamp")
    a = ap.parse_args()
    unicodes = collect([os.path.join(a.assets, d) for d in ("cfg", "ui", "tables", "tiles")] +
                       [os.path.join(a.assets, "config.json")] + a.src)
    out = os.path.join(a.out, "fonts")
    os.makedirs(out, exist_ok=True)
    # Every change of the code reaches here; the fonts are cut again only when the characters change.
    chars_file = os.path.join(out, ".characters")
    chars = "".join(chr(c) for c in sorted(unicodes))
    previous = None
    if os.path.exists(chars_file):
        with open(chars_file, encoding="utf-8", errors="surrogatepass") as f:
            previous = f.read()
    if previous == chars and all(os.path.exists(os.path.join(out, n)) for n in FONTS if find(n)):
        if a.stamp:
            with open(a.stamp, "a"):
                os.utime(a.stamp)
        return 0
    jobs = []
    for name in FONTS:
        src = find(name)
        if not src:
            print(f"fontsubset: {name} is not installed; not bundled", file=sys.stderr)
            continue
        jobs.append((src, os.path.join(out, name)))
    # One process per font: the collections take half a minute each.
    with concurrent.futures.ProcessPoolExecutor(max_workers=min(4, len(jobs) or 1)) as pool:
        for f in [pool.submit(subset_font, src, dst, unicodes) for src, dst in jobs]:
            f.result()
    made = len(jobs)
    with open(chars_file, "w", encoding="utf-8", errors="surrogatepass") as f:
        f.write(chars)
    if a.stamp:
        with open(a.stamp, "w") as f:
            f.write(f"{made} fonts, {len(unicodes)} characters\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
