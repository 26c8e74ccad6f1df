#!/usr/bin/env python3
"""Makes the link game's board shapes and level records.

    python3 tools/levelgen/levelgen.py            # writes assets/levels/shapes.tsv and levels.tsv
    python3 tools/levelgen/levelgen.py --check    # exits 1 when the committed files differ or break a rule
    python3 tools/levelgen/levelgen.py --preview  # prints every shape as a picture

Standard library only; the output depends on nothing but this file and board_facts.json (what the
game fixes), so the committed data can be made again byte for byte. docs/content.md ("Levels") explains the difficulty curve.
"""

import argparse
import json
import math
import random
import sys
from pathlib import Path

SEED = 20240611
LEVEL_COUNT = 1600  # records 1..1600 are levels 1..1600; record 0 is level 1 of the very first run

# What the game fixes: the board sizes (width, height) its window has a layout for, and a bomb's
# countdown. The game states them in its code too; a test checks that both agree.
FACTS = json.loads((Path(__file__).resolve().parent / "board_facts.json").read_text(encoding="utf-8"))
MODELS = sorted((tuple(m) for m in FACTS["boardSizes"]), key=lambda m: (m[0] * m[1], m[0]))
BOMB_TIME_S = FACTS["bombSeconds"]


# ---------------------------------------------------------------------------------------------
# Shapes. Each family is a predicate on a cell, given in coordinates centred on the board and
# scaled so that the board's half-width and half-height are 1. Shapes are mirrored left to right so
# that every outline is symmetric, then evened out to an even number of tile cells.

def centred(w, h, x, y):
    # u, v run from -1 at the first cell to 1 at the last, 0 in the middle.
    u = (2 * x - (w - 1)) / max(w - 1, 1)
    v = (2 * y - (h - 1)) / max(h - 1, 1)
    return u, v


def fam_full(w, h, x, y):
    return True


def fam_rounded(w, h, x, y):
    # Corners cut: one cell on small boards, a three-cell bevel on large ones.
    cx = min(x, w - 1 - x)
    cy = min(y, h - 1 - y)
    bevel = 2 if w * h >= 70 else 1
    return cx + cy >= bevel


def fam_diamond(w, h, x, y):
    u, v = centred(w, h, x, y)
    return abs(u) + abs(v) <= 1.25


def fam_oval(w, h, x, y):
    u, v = centred(w, h, x, y)
    return u * u + v * v <= 1.3


def fam_frame(w, h, x, y):
    # A thick frame round a hollow middle.
    t = 2 if min(w, h) >= 7 else 1
    inner = x >= t and x < w - t and y >= t + 1 and y < h - t - 1
    return not inner


def fam_cross(w, h, x, y):
    u, v = centred(w, h, x, y)
    return abs(u) <= 0.45 or abs(v) <= 0.4


def fam_hourglass(w, h, x, y):
    u, v = centred(w, h, x, y)
    return abs(u) <= 0.25 + 0.85 * abs(v)




def fam_pillars(w, h, x, y):
    # Columns with a free lane between pairs of columns, joined by a full top and bottom row.
    if y == 0 or y == h - 1:
        return True
    return (x % 3) != 2 if w >= 7 else x % 2 == 0


def fam_bands(w, h, x, y):
    # Rows in pairs with an empty row between.
    return y % 3 != 2 or x == 0 or x == w - 1




def fam_arch(w, h, x, y):
    # A gate: full, with a doorway at the bottom and a notch at the top.
    u, v = centred(w, h, x, y)
    door = abs(u) <= 0.35 and v >= 0.2
    return not door


def fam_pyramid(w, h, x, y):
    u, v = centred(w, h, x, y)
    return abs(u) <= 0.3 + 0.75 * (v + 1) / 2




def fam_house(w, h, x, y):
    u, v = centred(w, h, x, y)
    roof_foot = -0.15
    if v < roof_foot:
        return abs(u) <= (v + 1.05) / (roof_foot + 1.05) * 1.05
    door = abs(u) <= 0.3 and v >= 0.55
    return not door


def fam_ring(w, h, x, y):
    u, v = centred(w, h, x, y)
    r = u * u + v * v
    return 0.22 <= r <= 1.35




def fam_zigzag(w, h, x, y):
    u, v = centred(w, h, x, y)
    wave = 0.45 * math.sin((v + 1) * math.pi * 1.5)
    return abs(u - wave) <= 0.7 or abs(u + wave) <= 0.7


def fam_steps(w, h, x, y):
    # Terraces widening downward, three cells a step.
    u, v = centred(w, h, x, y)
    step = math.floor((v + 1) / 2 * 4) / 3
    return abs(u) <= 0.3 + 0.7 * step


FAMILIES = {
    "full": fam_full, "rounded": fam_rounded, "diamond": fam_diamond, "oval": fam_oval,
    "frame": fam_frame, "cross": fam_cross, "hourglass": fam_hourglass, "pillars": fam_pillars,
    "bands": fam_bands, "arch": fam_arch, "pyramid": fam_pyramid, "house": fam_house,
    "ring": fam_ring, "zigzag": fam_zigzag, "steps": fam_steps,
}

# Pictures drawn by hand: '#' a tile, '.' empty. Each is mirror-symmetric with an even tile count.
PICTURES = {
 "heart": (9, 13, """
.##...##.
####.####
#########
#########
####.####
#########
.#######.
.#######.
..#####..
..#####..
...###...
...###...
....#....
"""),
 "butterfly": (9, 13, """
##.....##
###...###
####.####
#########
#########
.###.###.
...###...
.#######.
#########
#########
####.####
###...###
##.....##
"""),
 "tree": (9, 13, """
....#....
...###...
..#####..
...###...
..#####..
.#######.
..#####..
.#######.
####.####
...###...
...###...
..#####..
.#######.
"""),
 "castle": (9, 13, """
#.#.#.#.#
#########
#########
.#######.
.##.#.##.
.#######.
.#######.
.##.#.##.
.#######.
.#######.
.###.###.
.##...##.
.##...##.
"""),
 "vase": (9, 13, """
.#######.
..#####..
...###...
..#####..
.#######.
#########
#########
#########
####.####
#########
.#######.
..#####..
.#######.
"""),
 "cat": (9, 12, """
#.......#
##.....##
###...###
#########
#########
##.###.##
#########
####.####
#########
.#######.
..#####..
...###...
"""),
 "trophy": (9, 12, """
#########
#.#####.#
#.#####.#
#.#####.#
.#######.
..#####..
...###...
...###...
...###...
..#####..
.#######.
.#######.
"""),
 "owl": (8, 12, """
.#....#.
###..###
########
#..##..#
#..##..#
########
###..###
########
########
########
.######.
.##..##.
"""),
 "bottle": (8, 12, """
...##...
...##...
..####..
..####..
.######.
########
########
##.##.##
########
########
########
.######.
"""),
 "ghost": (8, 11, """
..####..
.######.
########
#..##..#
#..##..#
########
########
########
########
########
##.##.##
"""),
 "mushroom": (8, 9, """
..####..
.######.
###..###
########
##.##.##
########
...##...
..####..
..####..
"""),
 "smiley": (9, 9, """
..#####..
.#######.
###.#.###
#########
#########
##.###.##
###...###
.#######.
..#####..
"""),
 "plus": (9, 9, """
...###...
...###...
...###...
#########
####.####
#########
...###...
...###...
...###...
"""),
 "flower": (9, 9, """
.##...##.
####.####
####.####
.#######.
..##.##..
.#######.
####.####
####.####
.##...##.
"""),
 "rocket": (7, 12, """
...#...
..###..
..###..
.#####.
.##.##.
.#####.
.#####.
.#####.
#######
##.#.##
#.....#
...#...
"""),
 "bell": (7, 11, """
...#...
..###..
.#####.
.#####.
.#####.
.#####.
.#####.
#######
#######
###.###
...#...
"""),
 "lantern": (7, 10, """
..###..
.#####.
#######
##.#.##
#######
#######
##.#.##
#######
.#####.
..###..
"""),
 "crown": (7, 8, """
#..#..#
##.#.##
#######
#######
##.#.##
#######
#######
.#####.
"""),
 "gift": (7, 9, """
.#...#.
..#.#..
#######
###.###
#######
###.###
#######
###.###
#######
"""),
}


def picture_grid(name):
    w, h, art = PICTURES[name]
    rows = art.strip().split("\n")
    grid = [[c == "#" for c in row] for row in rows]
    if len(rows) != h or any(len(r) != w for r in rows):
        raise SystemExit(f"picture {name} is not {w}-{h}")
    if any(r != r[::-1] for r in rows):
        raise SystemExit(f"picture {name} is not mirror-symmetric")
    if not acceptable(grid):
        raise SystemExit(f"picture {name} has an odd tile count or does not span its board")
    return grid


def make_grid(w, h, fam):
    grid = [[False] * w for _ in range(h)]
    for y in range(h):
        for x in range((w + 1) // 2):
            on = bool(fam(w, h, x, y))
            grid[y][x] = on
            grid[y][w - 1 - x] = on
    return grid


def count(grid):
    return sum(sum(1 for c in row if c) for row in grid)


def make_even(grid):
    """Toggles the fewest central cells so the tile count is even, keeping the mirror symmetry."""
    if count(grid) % 2 == 0:
        return grid
    h, w = len(grid), len(grid[0])
    # Only a centre-column cell is unpaired (odd widths); take the one nearest the middle.
    cx = w // 2
    order = sorted(range(h), key=lambda y: (abs(2 * y - (h - 1)), y))
    for y in order:
        if grid[y][cx]:
            grid[y][cx] = False
            return grid
    grid[order[0]][cx] = True
    return grid


def acceptable(grid):
    h, w = len(grid), len(grid[0])
    n = count(grid)
    if n < 2 or n % 2:
        return False
    if n < 0.5 * w * h:
        return False  # mostly empty boards look unfinished
    # The outline spans the whole board.
    if not any(grid[0]) or not any(grid[-1]):
        return False
    if not any(row[0] for row in grid) or not any(row[-1] for row in grid):
        return False
    return True


def shape_text(grid):
    return "/".join("".join("0" if c else "1" for c in row) for row in grid)


# How many outlines each model gets, by how often the level curve uses it.
VARIANTS_PER_MODEL = {
    (5, 5): 3, (5, 6): 3, (5, 8): 4, (5, 10): 3, (6, 8): 4, (7, 7): 4, (6, 9): 4, (7, 8): 5,
    (6, 10): 4, (7, 9): 5, (6, 11): 4, (7, 10): 6, (6, 12): 4, (8, 9): 5, (7, 11): 5, (9, 9): 6,
    (7, 12): 5, (8, 11): 6, (8, 12): 6, (9, 12): 7, (9, 13): 9,
}

# Outlines tried per model in this order, the first that pass the checks being kept: the classic
# bevelled board, then the pictures drawn for the model, then the drawn families. Small boards keep
# to simple outlines.
FAMILY_ORDER_SMALL = ["rounded", "full", "diamond", "oval", "frame", "cross", "arch"]
FAMILY_ORDER_LARGE = ["rounded", "full", "frame", "ring", "house", "hourglass", "pillars", "oval", "arch", "zigzag",
                      "cross", "steps", "diamond", "bands", "pyramid"]


def build_shapes():
    shapes = []  # (id, w, h, name, grid)
    for (w, h) in MODELS:
        small = w * h <= 50
        pictures = [n for n, (pw, ph, _) in PICTURES.items() if (pw, ph) == (w, h)]
        order = ["rounded"] + pictures + (FAMILY_ORDER_SMALL if small else FAMILY_ORDER_LARGE)[1:]
        seen = set()
        variant = 0
        for name in order:
            if variant >= VARIANTS_PER_MODEL[(w, h)]:
                break
            if name in PICTURES:
                grid = picture_grid(name)
            else:
                grid = make_even(make_grid(w, h, FAMILIES[name]))
                if not acceptable(grid):
                    continue
            text = shape_text(grid)
            if text in seen:
                continue
            seen.add(text)
            shapes.append((w * 1000 + h * 10 + variant, w, h, name, grid))
            variant += 1
        if variant < VARIANTS_PER_MODEL[(w, h)]:
            raise SystemExit(f"only {variant} outlines for {w}-{h}")
    return shapes


# ---------------------------------------------------------------------------------------------
# Levels.

# The slide of level L follows the game's fixed table, row (L - 1) mod 16.
SLIDE_ROWS = [
    [], ["down"], [], [], ["up"], ["down", "left", "up", "right"], [], ["up", "down"],
    [], [], [], ["left"], [], ["right"], [], ["up", "left", "down", "right"],
]

STRETCH = 10  # nine levels of rising pressure, then a calm one


def trend(level):
    """Long-run difficulty: 0 at the start, about 0.6 at level 300, approaching 1 near level 1000."""
    return 1.0 - math.exp(-(level - 1) / 320.0)


def size_trend(level):
    """Long-run board size: boards grow faster than the other pressures, nearly full size by level 400."""
    return 1.0 - math.exp(-(level - 1) / 140.0)


def stretch_position(level):
    """0..STRETCH-1 within the stretch; the last position is the calm level."""
    return (level - 1) % STRETCH


def intensity(level):
    """Difficulty of one level: the trend, a ramp within each stretch, and a calm closing level."""
    pos = stretch_position(level)
    if pos == STRETCH - 1:
        return max(0.0, trend(level) - 0.22), True
    ramp = pos / (STRETCH - 2) - 0.5  # -0.5 .. 0.5 over the stretch
    return min(1.0, max(0.0, trend(level) + 0.16 * ramp)), False


# The first levels teach the board: small outlines, growing by hand (shape ids).
OPENING = [5050, 5060, 5061, 5083, 5080, 6083, 7072, 5081, 6080, 5060]


def target_tiles(level, calm):
    pos = stretch_position(level)
    ramp = 0.0 if calm else pos / (STRETCH - 2) - 0.5
    t = 22 + 84 * size_trend(level) + 18 * ramp
    return t * (0.62 if calm else 1.0)


def pick_shape(level, calm, shapes, rng, recent):
    """An outline whose tile count is near the target, not one of the last few boards."""
    if level <= len(OPENING):
        return OPENING[level - 1]
    target = target_tiles(level, calm)
    window = max(4.0, 0.12 * target)
    near = [s for s in shapes if abs(s[1] - target) <= window and s[0] not in recent]
    if len(near) < 3:
        near = sorted((s for s in shapes if s[0] not in recent), key=lambda s: (abs(s[1] - target), s[0]))[:3]
    return rng.choice(near)[0]


def seconds_per_tile(e, level):
    if level <= 2:
        return 6.0  # no clock runs on the first two levels; the value is only shown
    return 4.2 - 2.6 * e  # 4.2 s a tile on easy boards, down to 1.6 s


def bombs_for(level, e, calm, tiles, rng):
    if level < 16 or calm:
        return 0
    if level == 16:
        return 1  # the first bomb comes on a board the player already knows well
    expected = 0.2 + 2.9 * e
    cap = 1 if level < 60 else 2 if level < 160 else 3 if level < 400 else 4
    n = int(expected + rng.random())
    return max(0, min(n, cap, tiles // 16))


def hammers_for(level, e, calm, tiles, bombs, rng):
    if level < 25:
        return 0
    if level == 25:
        return 1  # the first hammer
    n = int(0.2 + 1.3 * e + rng.random())
    if calm:
        n = max(n, 1)  # a calm level hands out a hammer as a small gift
    if bombs >= 3:
        n += 1  # boards heavy with bombs get a little help
    return max(0, min(n, 3, tiles // 20))


def build_levels(shapes):
    rng = random.Random(SEED)
    pool = [(sid, count(grid)) for sid, w, h, name, grid in shapes]
    tiles_of = dict(pool)
    records = []
    recent = []
    for level in range(1, LEVEL_COUNT + 1):
        e, calm = intensity(level)
        sid = pick_shape(level, calm, pool, rng, recent)
        recent = (recent + [sid])[-4:]
        tiles = tiles_of[sid]
        slide = SLIDE_ROWS[(level - 1) % 16]
        spt = seconds_per_tile(e, level)
        if slide:
            spt *= 1.12  # sliding boards take longer to read
        if calm:
            spt *= 1.25
        time = int(math.ceil(tiles * spt / 5.0) * 5)
        bombs = bombs_for(level, e, calm, tiles, rng)
        if bombs:
            time = max(time, BOMB_TIME_S + 20)
        hammers = hammers_for(level, e, calm, tiles, bombs, rng)
        dirs = [int(d in slide) for d in ("up", "down", "left", "right")]
        records.append([level, sid, time, bombs] + dirs + [hammers])
    # Record 0 is the first board after the tutorial: a copy of level 1.
    first = list(records[0])
    first[0] = 0
    return [first] + records


# ---------------------------------------------------------------------------------------------

# Both files are tables: line 1 titles for people, line 2 the names the game reads, then the records.
SHAPE_COLUMNS = ["_ID", "_Row", "_Col", "_Datas"]
LEVEL_COLUMNS = ["_ID", "_Shapeid", "_Time", "_Boom", "_Up", "_Down", "_Left", "_Right", "_Props"]


def render_shapes(shapes):
    lines = ["\t".join(["outline (made by tools/levelgen/levelgen.py; do not edit by hand)", "width", "height",
                        "cells: rows from the top, '/' between rows, one digit a cell, 0 = tile"]),
             "\t".join(SHAPE_COLUMNS)]
    for sid, w, h, name, grid in shapes:
        lines.append(f"{sid}\t{w}\t{h}\t{shape_text(grid)}")
    return "\n".join(lines) + "\n"


def render_levels(levels):
    lines = ["\t".join(["level (record 0: level 1 of the first run; made by tools/levelgen/levelgen.py, do not edit)",
                        "shape", "seconds", "bombs", "up", "down", "left", "right", "hammers"]),
             "\t".join(LEVEL_COLUMNS)]
    for r in levels:
        lines.append("\t".join(str(v) for v in r))
    return "\n".join(lines) + "\n"


def read_table(path, columns):
    """The records of a committed table as lists of text cells, or a problem."""
    lines = [l for l in path.read_text(encoding="utf-8").splitlines() if l]
    if len(lines) < 3 or lines[1].split("\t") != columns:
        return None, f"{path}: line 2 must name the columns {' '.join(columns)}"
    return [l.split("\t") for l in lines[2:]], None


def check_records(out):
    """What the committed files must be whoever made them: records the game accepts, on the facts it
    states (board sizes, bomb time)."""
    problems = []
    shapes, p1 = read_table(out / "shapes.tsv", SHAPE_COLUMNS)
    levels, p2 = read_table(out / "levels.tsv", LEVEL_COLUMNS)
    problems += [p for p in (p1, p2) if p]
    if problems:
        return problems
    tiles = {}
    for n, (sid, w, h, cells) in enumerate(shapes, start=3):
        rows = cells.split("/")
        if (int(w), int(h)) not in MODELS:
            problems.append(f"shapes.tsv:{n}: {w}-{h} is not a board size of the game")
        elif len(rows) != int(h) or any(len(r) != int(w) for r in rows):
            problems.append(f"shapes.tsv:{n}: cells do not make {w} by {h}")
        count = cells.count("0")
        if count < 2 or count % 2:
            problems.append(f"shapes.tsv:{n}: {count} tiles, not an even number")
        tiles[int(sid)] = count
    for n, record in enumerate(levels, start=3):
        lid, sid, time, bombs, *_ = (int(v) for v in record)
        if lid != n - 3:
            problems.append(f"levels.tsv:{n}: record {lid} out of order")
        if sid not in tiles:
            problems.append(f"levels.tsv:{n}: no shape {sid}")
        if time <= 0 or (bombs and time < BOMB_TIME_S + 20):
            problems.append(f"levels.tsv:{n}: {time} s is too short (a bomb counts down {BOMB_TIME_S} s)")
    if len(levels) < 1501:
        problems.append(f"levels.tsv: {len(levels)} records; the game draws late levels from the last 1500")
    return problems


def preview(shapes):
    out = []
    for sid, w, h, name, grid in shapes:
        out.append(f"{sid}  {w}-{h}  {name}  {count(grid)} tiles")
        for row in grid:
            out.append("  " + " ".join("#" if c else "." for c in row))
        out.append("")
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=str(Path(__file__).resolve().parents[2] / "assets" / "levels"))
    ap.add_argument("--check", action="store_true", help="compare with the files instead of writing them")
    ap.add_argument("--preview", action="store_true", help="print the shapes as pictures")
    args = ap.parse_args()

    shapes = build_shapes()
    if args.preview:
        print(preview(shapes))
        return 0
    levels = build_levels(shapes)
    files = {"shapes.tsv": render_shapes(shapes), "levels.tsv": render_levels(levels)}
    out = Path(args.out)
    if args.check:
        stale = [n for n, text in files.items()
                 if not (out / n).exists() or (out / n).read_text(encoding="utf-8") != text]
        for n in stale:
            print(f"{out / n} is not what the generator makes; run tools/levelgen/levelgen.py", file=sys.stderr)
        problems = [] if stale else check_records(out)
        for p in problems:
            print(p, file=sys.stderr)
        return 1 if stale or problems else 0
    out.mkdir(parents=True, exist_ok=True)
    for n, text in files.items():
        (out / n).write_text(text, encoding="utf-8", newline="\n")
    print(f"{len(shapes)} shapes and {len(levels)} level records written to {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
