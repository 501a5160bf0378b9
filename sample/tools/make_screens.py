#!/usr/bin/env python3
"""Writes the sample guide's screen files, byte for byte.

Output (relative to the sample directory): dnr.ans, help.ans,
screens/<PACKET>/{restad,menu1,menu2,map,host}.ans for every restaurant of
RESTAURANTS, and dnrview/README.TXT, the callers' guide to the offline
viewers (the programs themselves are built with the door).

The screens are code page 437 text with ANSI colour and cursor sequences and
CR LF line ends. The door sends a screen file straight over its main screen
and pauses with "Continue?" once a file has sent 21 line ends on a 23-line
screen, so every screen here keeps to rows 1 to 22, columns 1 to 79 and at
most 20 line ends: rows are placed by cursor position, and the rows after
the nineteenth share the file's last line.

Run:  python3 make_screens.py [sample-dir]      (writes, then checks)
      python3 make_screens.py --check [dir]     (checks only)
      python3 make_screens.py --preview FILE    (shows FILE in this terminal)
Standard library only.
"""

import os
import re
import sys
import textwrap

# ---------------------------------------------------------------------------
# Colours: the 16 PC colours. Backgrounds are 0-7 only (plain ANSI has no
# bright background without the flashing bit).

BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARKGREY, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, WHITE = range(8, 16)

# ANSI numbers its colours red first, the PC blue first: the ANSI colour
# number of each PC colour, and the other way round (the swap is its own inverse).
ANSI_OF_PC = (0, 4, 2, 6, 1, 5, 3, 7)

ROWS, COLS = 22, 79          # the area a screen may paint
MAX_LINE_ENDS = 20           # one more would bring the door's "Continue?"
ESC = "\x1b"

# Box-drawing sets: corners, sides and tees, single and double line.
BOX = {
    "single": dict(tl="┌", tr="┐", bl="└", br="┘", h="─", v="│"),
    "double": dict(tl="╔", tr="╗", bl="╚", br="╝", h="═", v="║"),
    "dh":     dict(tl="╒", tr="╕", bl="╘", br="╛", h="═", v="│"),
    "dv":     dict(tl="╓", tr="╖", bl="╙", br="╜", h="─", v="║"),
}


# ---------------------------------------------------------------------------
# Drawing library: a cell grid that knows nothing about files.

class Canvas:
    """A 22 x 79 grid of cells; None marks a cell the screen leaves alone."""

    def __init__(self, bg=None, fg=GREY):
        cell = None if bg is None else (" ", fg, bg, False)
        self.cells = [[cell] * COLS for _ in range(ROWS)]

    def put(self, row, col, ch, fg, bg, blink=False):
        """Sets one cell (1-based); cells outside the screen are dropped."""
        if 1 <= row <= ROWS and 1 <= col <= COLS:
            self.cells[row - 1][col - 1] = (ch, fg, bg, blink)

    def bg_at(self, row, col):
        """Background colour of a painted cell, black for an unpainted one."""
        cell = self.cells[row - 1][col - 1] if 1 <= row <= ROWS and 1 <= col <= COLS else None
        return cell[2] if cell else BLACK

    def text(self, row, col, s, fg, bg=None, blink=False):
        """Writes s from (row, col); bg None keeps each cell's background."""
        for i, ch in enumerate(s):
            self.put(row, col + i, ch, fg, self.bg_at(row, col + i) if bg is None else bg, blink)
        return col + len(s)

    def center(self, row, s, fg, bg=None, left=1, right=COLS):
        """Writes s centred between columns left and right."""
        self.text(row, left + (right - left + 1 - len(s)) // 2, s, fg, bg)

    def fill(self, top, left, bottom, right, ch, fg, bg):
        """Fills a rectangle with one character."""
        for r in range(top, bottom + 1):
            for c in range(left, right + 1):
                self.put(r, c, ch, fg, bg)

    def hline(self, row, left, right, fg, bg=None, ch="─"):
        self.text(row, left, ch * (right - left + 1), fg, bg)

    def vline(self, col, top, bottom, fg, bg=None, ch="│"):
        for r in range(top, bottom + 1):
            self.text(r, col, ch, fg, bg)

    def frame(self, top, left, bottom, right, fg, bg, style="single", inside=None, title=None, title_fg=None):
        """Draws a box; inside (a background colour) blanks its inside first."""
        b = BOX[style]
        if inside is not None:
            self.fill(top + 1, left + 1, bottom - 1, right - 1, " ", fg, inside)
        self.text(top, left, b["tl"] + b["h"] * (right - left - 1) + b["tr"], fg, bg)
        self.text(bottom, left, b["bl"] + b["h"] * (right - left - 1) + b["br"], fg, bg)
        for r in range(top + 1, bottom):
            self.text(r, left, b["v"], fg, bg)
            self.text(r, right, b["v"], fg, bg)
        if title:
            self.center(top, " " + title + " ", title_fg if title_fg is not None else fg, bg, left, right)

    def shadow(self, top, left, bottom, right):
        """Darkens the cells right of and below a box, as a drop shadow."""
        for r in range(top + 1, bottom + 2):
            for c in (right + 1, right + 2):
                self.put(r, c, "░", DARKGREY, BLACK)
        for c in range(left + 2, right + 3):
            self.put(bottom + 1, c, "░", DARKGREY, BLACK)

    def para(self, row, col, width, s, fg, bg=None):
        """Writes s word-wrapped to width; returns the row after the last line."""
        for line in textwrap.wrap(s, width):
            self.text(row, col, line, fg, bg)
            row += 1
        return row

    def leader(self, row, left, right, name, price, fg, price_fg, dot_fg, bg=None):
        """Writes a menu line: name, dotted leader, price flush right."""
        self.text(row, left, name, fg, bg)
        self.text(row, right - len(price) + 1, price, price_fg, bg)
        dots = right - len(price) - (left + len(name)) - 1
        if dots > 0:
            self.text(row, left + len(name) + 1, "·" * (dots - 1) + " ", dot_fg, bg)

    def pixels(self, row, col, art, bg=None):
        """Draws pixel art two pixels per cell with half blocks.

        art is a list of equal-length strings of colour letters (see PIXEL);
        "." is transparent and shows the cell's background.
        """
        if len(art) % 2:
            art = art + ["." * len(art[0])]
        for y in range(0, len(art), 2):
            for x, (top, bottom) in enumerate(zip(art[y], art[y + 1])):
                r, c = row + y // 2, col + x
                base = self.bg_at(r, c) if bg is None else bg
                cell = half_block(PIXEL.get(top), PIXEL.get(bottom), base)
                if cell:
                    self.put(r, c, *cell)

    def big(self, row, col, word, fg, bg=None, style="half", shade=None):
        """Writes word in block letters; returns the width used.

        style "half" is three rows high (half blocks), "solid" five rows of
        full blocks whose lower two rows take the colour shade, if given.
        """
        glyphs = [FONT[ch] for ch in word.upper()]
        x = col
        for g in glyphs:
            w = len(g[0])
            if style == "half":
                art = [line.replace("#", "@").replace(" ", ".") for line in g]
                self.pixels(row, x, [a.replace("@", COLOUR_LETTER[fg]) for a in art], bg)
            else:
                for y, line in enumerate(g):
                    colour = shade if shade is not None and y >= 3 else fg
                    for dx, p in enumerate(line):
                        if p == "#":
                            self.put(row + y, x + dx, "█", colour, self.bg_at(row + y, x + dx) if bg is None else bg)
            x += w + 1
        return x - col - 1


def big_width(word):
    """Width in columns of word in block letters."""
    return sum(len(FONT[ch][0]) + 1 for ch in word.upper()) - 1


# Pixel colour letters: lower case the dark colours, upper case the bright.
PIXEL = {"k": BLACK, "b": BLUE, "g": GREEN, "c": CYAN, "r": RED, "m": MAGENTA, "y": BROWN, "w": GREY,
         "K": DARKGREY, "B": LBLUE, "G": LGREEN, "C": LCYAN, "R": LRED, "M": LMAGENTA, "Y": YELLOW, "W": WHITE}
COLOUR_LETTER = {v: k for k, v in PIXEL.items()}


def half_block(top, bottom, base):
    """Cell (char, fg, bg, blink) showing two stacked pixels; None to keep the cell.

    Only dark colours can be backgrounds, so a bright pixel is always drawn
    as the foreground half; transparent pixels take the base background.
    """
    if top is None and bottom is None:
        return None
    top = base if top is None else top
    bottom = base if bottom is None else bottom
    if top == bottom:
        return ("█", top, base, False) if top > 7 or top != base else (" ", GREY, base, False)
    if bottom <= 7:
        return ("▀", top, bottom, False)
    if top <= 7:
        return ("▄", bottom, top, False)
    return ("▀", top, bottom & 7, False)   # two bright pixels: darken the lower


# Block letters, five pixels high.
FONT = {
    "A": [" ## ", "#  #", "####", "#  #", "#  #"], "B": ["### ", "#  #", "### ", "#  #", "### "],
    "C": [" ###", "#   ", "#   ", "#   ", " ###"], "D": ["### ", "#  #", "#  #", "#  #", "### "],
    "E": ["####", "#   ", "### ", "#   ", "####"], "F": ["####", "#   ", "### ", "#   ", "#   "],
    "G": [" ###", "#   ", "# ##", "#  #", " ###"], "H": ["#  #", "#  #", "####", "#  #", "#  #"],
    "I": ["###", " # ", " # ", " # ", "###"], "J": ["  ##", "   #", "   #", "#  #", " ## "],
    "K": ["#  #", "# # ", "##  ", "# # ", "#  #"], "L": ["#   ", "#   ", "#   ", "#   ", "####"],
    "M": ["#   #", "## ##", "# # #", "#   #", "#   #"], "N": ["#   #", "##  #", "# # #", "#  ##", "#   #"],
    "O": [" ## ", "#  #", "#  #", "#  #", " ## "], "P": ["### ", "#  #", "### ", "#   ", "#   "],
    "Q": [" ## ", "#  #", "#  #", "# ##", " ###"], "R": ["### ", "#  #", "### ", "# # ", "#  #"],
    "S": [" ###", "#   ", " ## ", "   #", "### "], "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#  #", "#  #", "#  #", "#  #", " ## "], "V": ["#   #", "#   #", "#   #", " # # ", "  #  "],
    "W": ["#   #", "#   #", "# # #", "## ##", "#   #"], "X": ["#   #", " # # ", "  #  ", " # # ", "#   #"],
    "Y": ["#   #", " # # ", "  #  ", "  #  ", "  #  "], "Z": ["####", "   #", "  # ", " #  ", "####"],
    "0": [" ## ", "#  #", "# ##", "## #", " ## "], "6": [" ## ", "#   ", "### ", "#  #", " ## "],
    "'": ["#", "#", " ", " ", " "], "&": [" #  ", "# # ", " #  ", "# ##", " ## "],
    "-": ["   ", "   ", "###", "   ", "   "], " ": ["  ", "  ", "  ", "  ", "  "],
    ".": [" ", " ", " ", " ", "#"],
}


# ---------------------------------------------------------------------------
# From canvas to bytes.

def sgr(state, fg, bg, blink):
    """Escape sequence that changes the colour state to (fg, bg, blink)."""
    cur_fg, cur_bg, cur_blink = state
    params = []
    if (cur_fg > 7 and fg <= 7) or (cur_blink and not blink):
        params.append("0")
        cur_fg, cur_bg, cur_blink = GREY, BLACK, False
    if fg > 7 and cur_fg <= 7:
        params.append("1")
    if blink and not cur_blink:
        params.append("5")
    if fg & 7 != cur_fg & 7:
        params.append(str(30 + ANSI_OF_PC[fg & 7]))
    if bg != cur_bg:
        params.append(str(40 + ANSI_OF_PC[bg]))
    return ESC + "[" + ";".join(params) + "m" if params else ""


def encode(canvas):
    """The screen file for a canvas: each painted run placed by position."""
    out = [ESC + "[0m" + ESC + "[1;1H"]
    state = (GREY, BLACK, False)
    line_ends = 0
    first = True
    for r, row in enumerate(canvas.cells, start=1):
        runs = [(c, cell) for c, cell in enumerate(row, start=1) if cell]
        if not runs:
            continue
        prev = None
        for c, (ch, fg, bg, blink) in runs:
            if prev is None or c != prev + 1:
                if not (first and r == 1 and c == 1):
                    out.append("%s[%d;%dH" % (ESC, r, c))
            first = False
            out.append(sgr(state, fg, bg, blink))
            state = (fg, bg, blink)
            out.append(ch)
            prev = c
        if line_ends < MAX_LINE_ENDS - 1:
            out.append("\r\n")
            line_ends += 1
    out.append(ESC + "[0m\r\n")
    return "".join(out).encode("cp437")


# ---------------------------------------------------------------------------
# Checking and previewing: a tiny terminal that follows the file.

SEQ = re.compile(rb"\x1b\[([0-9;]*)([A-Za-z])")


def play(data):
    """Runs a screen file on an empty 25 x 80 grid.

    Returns (cells, problems): cells maps (row, col) to (byte, fg, bg, blink).
    Problems name every byte or position the door's screens must not use.
    """
    problems = []
    cells = {}
    row, col = 1, 1
    fg, bg, bold, blink = GREY, BLACK, False, False
    i = 0
    while i < len(data):
        b = data[i]
        if b == 0x1b:
            m = SEQ.match(data, i)
            if not m:
                problems.append("bad escape at byte %d" % i)
                break
            params, final = m.group(1).decode(), m.group(2).decode()
            nums = [int(p) if p else 0 for p in params.split(";")] if params else [0]
            if final == "m":
                for n in nums:
                    if n == 0:
                        fg, bg, bold, blink = GREY, BLACK, False, False
                    elif n == 1:
                        bold = True
                    elif n == 5:
                        blink = True
                    elif 30 <= n <= 37:
                        fg = ANSI_OF_PC[n - 30]
                    elif 40 <= n <= 47:
                        bg = ANSI_OF_PC[n - 40]
                    else:
                        problems.append("colour %d" % n)
            elif final == "H":
                row, col = (nums + [1, 1])[:2] if len(nums) >= 2 else (nums[0] or 1, 1)
                row, col = row or 1, col or 1
            else:
                problems.append("sequence %s" % final)
            i = m.end()
            continue
        if b == 0x0d:
            col = 1
        elif b == 0x0a:
            row += 1
        elif b < 0x20 or b == 0x7f:
            problems.append("control byte %d at %d" % (b, i))
        else:
            if row > ROWS or col > COLS:
                problems.append("writes at row %d column %d" % (row, col))
            cells[(row, col)] = (b, fg + (8 if bold else 0), bg, blink)
            col += 1
        i += 1
    return cells, problems


def check(path, max_row=ROWS):
    """Problems of one screen file, an empty list when it is sound."""
    data = open(path, "rb").read()
    cells, problems = play(data)
    if not data.startswith(b"\x1b[0m\x1b[1;1H"):
        problems.append("does not start with ESC[0m ESC[1;1H")
    if not data.endswith(b"\x1b[0m\r\n"):
        problems.append("does not end with ESC[0m CR LF")
    if data.count(b"\n") > MAX_LINE_ENDS:
        problems.append("%d line ends (at most %d)" % (data.count(b"\n"), MAX_LINE_ENDS))
    if data.count(b"\n") != data.count(b"\r\n") or data.count(b"\r") != data.count(b"\n"):
        problems.append("line ends other than CR LF")
    if b"\x1b[2J" in data:
        problems.append("clears the screen")
    if any(r > max_row for r, _ in cells):
        problems.append("writes below row %d" % max_row)
    return problems


def preview(path):
    """Shows a screen file in a UTF-8 ANSI terminal."""
    cells, problems = play(open(path, "rb").read())
    for r in range(1, ROWS + 2):
        line = []
        for c in range(1, 81):
            b, fg, bg, blink = cells.get((r, c), (0x20, GREY, BLACK, False))
            line.append("\x1b[0;%s%d;%dm%s" % ("1;" if fg > 7 else "", 30 + ANSI_OF_PC[fg & 7], 40 + ANSI_OF_PC[bg],
                                                bytes([b]).decode("cp437")))
        print("".join(line) + "\x1b[0m")
    for p in problems:
        print("problem:", p)


# ---------------------------------------------------------------------------
# Millbrook: one town plan that every map cuts its piece from.
# x runs east in columns, y south in rows; the harbour lies south.

EAST_WEST = [(0, "Ridge Road", False), (6, "Maple Avenue", False), (12, "Church Street", False),
             (18, "Main Street", True), (24, "Water Street", False), (30, "Harbor Drive", True)]
NORTH_SOUTH = [(10, "Pier Road", False), (36, "Mill Road", True), (62, "Market Street", False),
               (88, "Elm Street", False), (114, "Oak Avenue", False), (140, "Station Road", False),
               (166, "Highway 9", True)]
TOWN_W, TOWN_TOP, TOWN_BOTTOM = 180, -3, 36
SHORE = 32                                   # first row of the harbour water
PARKS = [(63, 13, 87, 17, "Millbrook Green"), (115, 25, 139, 29, "Riverside Park")]
LANDMARKS = [(70, 8, "Town Hall"), (44, 20, "Post Office"), (92, 26, "Library"),
             (146, 8, "Train Station"), (98, 2, "Millbrook High"), (20, 13, "St. Mark's"),
             (28, 33, "Marina"), (120, 21, "Fire Dept."), (150, 20, "Cinema")]


def street_name(name):
    return name.replace(" Street", " St").replace(" Avenue", " Ave").replace(" Road", " Rd").replace(" Drive", " Dr")


def crosses_street(lx, y, label):
    """True when a name written from lx on row y would cover a north-south street."""
    return any(lx <= x < lx + len(label) and 0 <= y < SHORE + (3 if x == 10 else 0) for x, _, _ in NORTH_SOUTH)


def mark_label(x, y, label, fits):
    """Where a restaurant's name goes beside its mark at (x, y): right of the
    mark, else left of it, else on the row above or below reaching over the
    mark, wherever fits(lx, ly, label) says it lies whole in the window on
    free cells; else as much of it as fits on the right. Gives (lx, ly, name)."""
    beside = [(x + 2, y), (x - 1 - len(label), y)]
    over = [(lx, ly) for ly in (y - 1, y + 1) if ly not in [s[0] for s in EAST_WEST]
            for lx in range(x, x - len(label), -1)]
    for lx, ly in beside + over:
        if fits(lx, ly, label) and not crosses_street(lx, ly, label):
            return lx, ly, label
    room = 0
    while room < len(label) and fits(x + 2, y, label[:room + 1]) and not crosses_street(x + 2, y, label[:room + 1]):
        room += 1
    return x + 2, y, label[:room].rstrip()


def draw_town(cv, top, left, bottom, right, cx, cy, here, colours):
    """Draws the part of Millbrook around (cx, cy) into a screen rectangle."""
    h, w = bottom - top + 1, right - left + 1
    x0 = max(0, min(TOWN_W - w, cx - w // 2))
    y0 = max(TOWN_TOP, min(TOWN_BOTTOM - h + 1, cy - h // 2))
    ground, street, major = colours

    def at(x, y):
        return top + y - y0, left + x - x0

    def visible(x, y):
        return x0 <= x < x0 + w and y0 <= y < y0 + h

    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            r, c = at(x, y)
            if y >= SHORE:
                cv.put(r, c, "≈" if (x + y) % 3 else " ", LCYAN if (x * 7 + y) % 5 else CYAN, BLUE)
            elif y < 0:
                cv.put(r, c, "░" if (x + 2 * y) % 4 else " ", GREEN, BLACK)
            else:
                cv.put(r, c, " ", GREY, ground)
    for px0, py0, px1, py1, name in PARKS:
        for y in range(py0, py1 + 1):
            for x in range(px0, px1 + 1):
                if visible(x, y):
                    cv.put(*at(x, y), "░", LGREEN, GREEN)
        mx, my = (px0 + px1 - len(name)) // 2, (py0 + py1) // 2
        if visible(mx, my) and visible(mx + len(name) - 1, my):
            for i, ch in enumerate(name):
                cv.put(*at(mx + i, my), ch, YELLOW, GREEN)
    # streets, then their crossings
    for y, _, big in EAST_WEST:
        for x in range(x0, x0 + w):
            if visible(x, y):
                cv.put(*at(x, y), "═" if big else "─", major if big else street, ground)
    for x, _, big in NORTH_SOUTH:
        for y in range(max(0, y0), min(SHORE + (3 if x == 10 else 0), y0 + h)):
            if not visible(x, y):
                continue
            r, c = at(x, y)
            on_street = [s for s in EAST_WEST if s[0] == y]
            bg = cv.bg_at(r, c) if y >= SHORE else ground
            if on_street:
                ew_big = on_street[0][2]
                ch = {(True, True): "╬", (True, False): "╫", (False, True): "╪", (False, False): "┼"}[(big, ew_big)]
                if y == 0:
                    ch = {"╬": "╦", "╫": "╥", "╪": "╤", "┼": "┬"}[ch]
                if y == 30 and x != 10:
                    ch = {"╬": "╩", "╫": "╨", "╪": "╧", "┼": "┴"}[ch]
            else:
                ch = "║" if big else "│"
            cv.put(r, c, ch, major if big or (on_street and on_street[0][2]) else street, bg)
    # names: east-west ones on their line, north-south ones beside it
    for y, name, _ in EAST_WEST:
        if y0 <= y < y0 + h:
            label = " " + street_name(name) + " "
            xs = [x for x, _, _ in NORTH_SOUTH if x0 <= x < x0 + w]
            gaps = [(a, b) for a, b in zip([x0 - 1] + xs, xs + [x0 + w])]
            a, b = max(gaps, key=lambda g: g[1] - g[0])
            if b - a - 1 >= len(label):
                for i, ch in enumerate(label):
                    cv.put(*at((a + b - len(label)) // 2 + 1 + i, y), ch, WHITE, ground)
    # restaurants claim their cells first, so that no name is written over them
    taken = set()
    marks = []

    def fits(lx, ly, text):
        """True when text written from (lx, ly) lies whole in the window on unclaimed cells."""
        cells = [(lx + i, ly) for i in range(len(text))]
        return all(visible(*cell) for cell in cells) and not taken.intersection(cells)

    here_marks = [rest for rest in RESTAURANTS if visible(*rest["at"])]
    for rest in here_marks:
        x, y = rest["at"]
        taken.update((cx, y) for cx in range(x - 1, x + 2))
    for rest in here_marks:
        x, y = rest["at"]
        lx, ly, label = mark_label(x, y, rest["short"], fits)
        marks.append((x, y, lx, ly, label, rest["packet"] == here))
        taken.update((cx, ly) for cx in range(lx - 1, lx + len(label) + 1))

    def label(x, y, text, fg, bg=None):
        """Writes a name if it fits whole into the window and on free cells."""
        if fits(x, y, text):
            cells = [(x + i, y) for i in range(len(text))]
            for (cx, cy), ch in zip(cells, text):
                r, c = at(cx, cy)
                cv.put(r, c, ch, fg, cv.bg_at(r, c) if bg is None else bg)
            taken.update(cells)

    label_y = max(y0 + 1 if y0 + 1 not in [s[0] for s in EAST_WEST] else y0 + 2, 1)
    for x, name, _ in NORTH_SOUTH:
        label(x + 2, label_y, street_name(name), WHITE)
    for x, y, name in LANDMARKS:
        label(x, y, name, DARKGREY if y < SHORE else LCYAN)
    for x, y, lx, ly, name, mine in marks:
        cv.put(*at(x, y), "■", LRED if mine else YELLOW, cv.bg_at(*at(x, y)), blink=mine)
        for i, ch in enumerate(name):
            if visible(lx + i, ly):
                r, c = at(lx + i, ly)
                cv.put(r, c, ch, WHITE if mine else BROWN, RED if mine else cv.bg_at(r, c))


# ---------------------------------------------------------------------------
# Pixel-art motifs (colour letters, see PIXEL; "." transparent).

MOTIFS = {
    "plate": ["..W...............W..",
              "..W....wwwwwww....W..",
              "W.W.W.wWWWWWWWw..WW..",
              "W.W.WwWWwwwwwWWw.WW..",
              "WWWWWwWwWWWWWwWw.WW..",
              ".WWW.wWwWRRRWwWw.WW..",
              "..W..wWwWRRRWwWw..W..",
              "..W..wWwWWWWWwWw..W..",
              "..W..wWWwwwwwWWw..W..",
              "..W...wWWWWWWWw...W..",
              "..W....wwwwwww....W..",
              "....................."],
    "pizza": ["YYYYYYYYYYYYYY",
              "YRRYYYYYRRYYYY",
              ".YRRYYGYRRYYY.",
              ".YYYYYYYYYRRY.",
              "..YYRRYYGYYY..",
              "..YYRRYYYYYY..",
              "...YYYYRRYY...",
              "...YYGYRRY....",
              "....YYYYY.....",
              ".....YYY......",
              "......Y.......",
              ".............."],
    "sun":   ["......Y.......",
              "..Y...Y...Y...",
              "...Y.YYY.Y....",
              "....YYYYY.....",
              "YY.YYYYYYY.YY.",
              "....YYYYY.....",
              "...Y.YYY.Y....",
              "..Y...Y...Y...",
              "RRRRRRRRRRRRRR",
              "rrrrrrrrrrrrrr"],
    "anchor": ["....WWW.....",
               "....W.W.....",
               "....WWW.....",
               "..WWWWWWW...",
               ".....W......",
               ".....W......",
               "W....W....W.",
               "WW...W...WW.",
               ".WW..W..WW..",
               "..WWWWWWW...",
               "....WWW.....",
               "............"],
    "crab":  ["R.R......R.R",
              "RRR......RRR",
              ".R..W..W..R.",
              ".R..k..k..R.",
              "..RRRRRRRR..",
              ".RRRRRRRRRR.",
              "RRRRRRRRRRRR",
              ".RRRRRRRRRR.",
              "R.R.R..R.R.R",
              "R..R....R..R"],
    "lantern": [".....YY.....",
                "....YYYY....",
                "..RRRRRRRR..",
                ".RRRRRRRRRR.",
                "RRRYYRRYYRRR",
                "RRRRRRRRRRRR",
                "RRRYYRRYYRRR",
                ".RRRRRRRRRR.",
                "..RRRRRRRR..",
                "....YYYY....",
                ".....YY.....",
                ".....YY....."],
    "basket": ["...W...W..W.",
               "..W...W..W..",
               "...W...W..W.",
               ".yyyyyyyyyy.",
               "yWWyWWyWWyWy",
               "yWWyWWyWWyWy",
               "yyyyyyyyyyyy",
               "yYyYyYyYyYyy",
               "yyyyyyyyyyyy",
               ".yyyyyyyyyy."],
    "olive": ["......G.......",
              ".....GG..GG...",
              "..GG.G..GGGG..",
              ".GGGGyyy......",
              "......yy.GG...",
              "..mm...yGGG...",
              ".mMmm..y......",
              ".mmmm..yy.mm..",
              "..mm....yMmmm.",
              "........ymmmm.",
              ".........ym...",
              ".............."],
    "shield": ["WWWWWWWWWWWW",
               "WkkkkkkkkkkW",
               "WkWWWWWWWWkW",
               "WkWkkkWkkkkW",
               "WkWWWkWWWkkW",
               "WkWkWkWkWkkW",
               "WkWWWkWWWkkW",
               ".WkkkkkkkkW.",
               "..WkkkkkkW..",
               "...WWWWWW..."],
    "fan":   ["R...........R",
              "RR...Y.Y...RR",
              "RRR.YYYYY.RRR",
              ".RRRRRYRRRRR.",
              "..RRRRRRRRR..",
              "...RRRRRRR...",
              "....YRRRY....",
              ".....YYY.....",
              "......Y......",
              "......y......"],
    "sandwich": ["...yyyyyyy....",
                 ".yYYYYYYYYYy..",
                 "yYYYYYYYYYYYy.",
                 "GGGGGGGGGGGGGG",
                 "RRRRRRRRRRRRR.",
                 "MMMMMMMMMMMMMM",
                 "YYYYYYYYYYYYY.",
                 "yYYYYYYYYYYYy.",
                 ".yyyyyyyyyyy..",
                 ".............."],
    "lighthouse": ["....YYY.....",
                   "...YYYYY....",
                   "...KKKKK....",
                   "....RRR.....",
                   "....WWW.....",
                   "....RRR.....",
                   "...WWWWW....",
                   "...RRRRR....",
                   "...WWWWW....",
                   "..KKKKKKK...",
                   "CCBCCBCCBCCB",
                   "BCCBCCBCCBCC"],
    "ridge": [".......W..........",
              "......WWW.....W...",
              ".....BWWWB...WWW..",
              "....BBBBBBB.BBWBB.",
              "...BBBBBBBBBBBBBBB",
              "..bbBBBBBBbbBBBBBB",
              ".bbbbbbbbbbbbbbbbb",
              "bbbbbbbbbbbbbbbbbb",
              "gGgGgGgGgGgGgGgGgG",
              "gggggggggggggggggg"],
    "cup":   ["....W..W......",
              "...W..W.......",
              "....W..W......",
              ".WWWWWWWWW....",
              ".WyyyyyyyWWW..",
              ".WyyyyyyyW.W..",
              ".WWWWWWWWWWW..",
              "..WWWWWWW.....",
              "WWWWWWWWWWWW..",
              ".............."],
}


def motif_size(name):
    art = MOTIFS[name]
    return (len(art) + 1) // 2, len(art[0])


# ---------------------------------------------------------------------------
# The restaurants. Everything a screen says about a restaurant comes from
# here, so that its five screens agree with each other.

def menu(text):
    """Parses a menu: '#Heading' lines start sections, others end in a price."""
    sections = []
    for line in text.strip().splitlines():
        line = line.strip()
        if line.startswith("#"):
            sections.append((line[1:], []))
        elif line:
            name, price = line.rsplit(" ", 1)
            sections[-1][1].append((name, price))
    return sections


RESTAURANTS = [
    dict(packet="ROSA", name="Mama Rosa's Trattoria", short="Mama Rosa's", big="MAMA ROSA'S", cuisine="Italian",
         slogan="Sunday dinner at Nonna's, every night of the week", address="214 Church Street",
         between="between Market Street and Elm Street", at=(70, 11), phone="555-0142",
         hours=["Tue-Sun  5:00pm - 10:00pm", "Sunday lunch 12:00 - 3:00pm", "Closed Mondays"],
         owner="Rosa Bellini", role="Owner and Chef", motif="plate", ad="banner", menus="columns",
         host="letter", theme=dict(bg=RED, fg=WHITE, accent=YELLOW, frame=LGREEN, soft=GREY, dark=GREEN),
         reservations="Recommended on weekends; call 555-0142.", dress="Casual. Come as you are.",
         smoking="No smoking in the dining room.", parking="Free lot behind the building on Church Street.",
         cards="Visa, MasterCard and American Express", seats="84 seats", meals="Lunch (Sun) and Dinner",
         service="Dine in and carry out",
         greeting="My mother cooked for eleven children in Naples, and nobody ever left her table hungry. "
                  "Our sauce still simmers all afternoon, our pasta is rolled by hand every morning, "
                  "and the cannoli are filled when you order them. Mangia!",
         menu1=("Antipasti & Pasta", menu("""
            #Antipasti
            Bruschetta al Pomodoro 4.95
            Fried Calamari 6.95
            Antipasto della Casa 7.50
            Minestrone Soup 3.50
            #Pasta
            Spaghetti & Meatballs 10.95
            Fettuccine Alfredo 11.50
            Lasagna della Nonna 12.95
            Penne alla Vodka 11.95
            Linguine with Clams 13.95
            Manicotti 10.50
            Gnocchi Sorrentina 11.95
            """)),
         menu2=("Secondi & Dolci", menu("""
            #Secondi
            Chicken Parmigiana 13.95
            Veal Marsala 16.95
            Chicken Piccata 14.50
            Shrimp Scampi 16.50
            Eggplant Rollatini 12.50
            Sausage & Peppers 12.95
            #Dolci
            Cannoli (two) 3.95
            Tiramisu 4.50
            Spumoni 3.25
            Espresso 1.75
            House Chianti (glass) 3.75
            """))),
    dict(packet="OLIVE", name="The Olive Grove Taverna", short="Olive Grove", big="OLIVE GROVE", cuisine="Greek",
         slogan="A little piece of the Aegean on the Millbrook waterfront", address="18 Water Street",
         between="at the corner of Pier Road", at=(16, 23), phone="555-0157",
         hours=["Mon-Sat  11:30am - 10:00pm", "Sunday   12:00 - 9:00pm"],
         owner="Nikos and Eleni Papadakis", role="Your hosts", motif="olive", ad="split", menus="list",
         host="card", theme=dict(bg=BLUE, fg=WHITE, accent=LCYAN, frame=WHITE, soft=LBLUE, dark=CYAN),
         reservations="Taken for parties of six or more.", dress="Casual.",
         smoking="Smoking on the terrace only.", parking="Street parking on Water Street; town lot on Pier Road.",
         cards="Visa and MasterCard", seats="48 seats and a summer terrace", meals="Lunch and Dinner",
         service="Dine in, carry out and delivery in town",
         greeting="Kalos orisate! Welcome! Eleni's grandmother brought these recipes from Crete, "
                  "and every Friday Nikos roasts a whole lamb on the spit. Sit on the terrace, watch "
                  "the boats come in, and let us bring you one more plate of meze.",
         menu1=("Meze & Salads", menu("""
            #Meze
            Hummus with Pita 3.95
            Tzatziki 3.50
            Spanakopita 4.95
            Dolmades 4.50
            Saganaki (flaming cheese) 5.95
            Grilled Octopus 7.95
            Keftedes (meatballs) 5.50
            #Soups & Salads
            Avgolemono Soup 3.25
            Horiatiki Village Salad 5.95
            Lentil Soup 2.95
            """)),
         menu2=("From the Grill", menu("""
            #Mains
            Moussaka 11.95
            Pastitsio 11.50
            Lamb Souvlaki Platter 13.95
            Chicken Souvlaki Platter 11.95
            Gyro Platter 10.50
            Whole Grilled Fish 16.95
            Friday Spit-Roast Lamb 15.95
            #Sweets & Drinks
            Baklava 3.25
            Galaktoboureko 3.50
            Greek Coffee 1.50
            Ouzo 3.50
            """))),
    dict(packet="VALENCIA", name="Casa Valencia", short="Casa Valencia", big="VALENCIA", cuisine="Spanish",
         slogan="Paella, tapas and flamenco guitar under the stars", address="401 Maple Avenue",
         between="at Elm Street", at=(94, 5), phone="555-0163",
         hours=["Wed-Sun  6:00pm - 11:00pm", "Flamenco: Friday and Saturday 8:30pm"],
         owner="Carmen Ortega", role="Proprietor", motif="fan", ad="solid", menus="columns",
         host="letter", theme=dict(bg=BLACK, fg=YELLOW, accent=LRED, frame=RED, soft=BROWN, dark=RED),
         reservations="Required; please call 555-0163 a day ahead.", dress="Formal: jacket for gentlemen.",
         smoking="No smoking.", parking="Valet parking at the door, complimentary.",
         cards="Visa, MasterCard and American Express", seats="90 seats and the courtyard", meals="Dinner",
         service="Dine in",
         greeting="Bienvenidos. In Valencia a paella is never hurried, and neither is dinner. "
                  "Our saffron comes from La Mancha, our ham from Jabugo, and our wine list from every "
                  "corner of Spain. Come for the tapas, stay for the guitar.",
         menu1=("Tapas", menu("""
            #Tapas Frias
            Jamon Serrano 8.95
            Manchego & Quince 6.95
            Marinated Olives 3.95
            Gazpacho Andaluz 5.95
            #Tapas Calientes
            Gambas al Ajillo 9.50
            Patatas Bravas 5.50
            Chorizo al Vino 7.50
            Tortilla Espanola 5.95
            Croquetas de Jamon 6.95
            Pulpo a la Gallega 10.95
            """)),
         menu2=("Paellas & Platos", menu("""
            #Paellas (for two)
            Paella Valenciana 42.00
            Paella de Mariscos 46.00
            Paella Negra 44.00
            #Platos
            Cordero Asado 26.95
            Merluza a la Vasca 24.95
            Solomillo al Cabrales 29.95
            #Postres
            Crema Catalana 6.50
            Churros con Chocolate 6.95
            Sangria (pitcher) 18.00
            """))),
    dict(packet="ROUTE66", name="Route 66 Diner", short="Route 66", big="ROUTE 66", cuisine="American",
         slogan="Get your kicks on Highway 9 - open all night!", address="Highway 9 at Ridge Road",
         between="north end of town, by the truck stop", at=(170, 1), phone="555-0118",
         hours=["Open 24 hours, 7 days a week", "Breakfast served all day"],
         owner="Earl \"Buck\" Hadley", role="Owner", motif="shield", ad="banner", menus="list",
         host="card", theme=dict(bg=CYAN, fg=WHITE, accent=LRED, frame=WHITE, soft=BLACK, dark=BLUE),
         reservations="Not taken. Grab any booth.", dress="Casual. Truckers welcome.",
         smoking="Smoking section at the counter end.", parking="Big lot; room for rigs and RVs.",
         cards="Visa and MasterCard", seats="44 seats, counter and booths", meals="Breakfast, Lunch and Dinner",
         service="Dine in and carry out",
         greeting="Howdy! The coffee's always on and the griddle never cools down. We've got the "
                  "thickest shakes in the county, a jukebox full of 45s and pie that my wife Darlene "
                  "bakes every morning. Pull up a stool.",
         menu1=("Breakfast All Day", menu("""
            #Eggs & Griddle
            Two Eggs, Toast & Home Fries 3.95
            Short Stack Pancakes 3.25
            Buck's Big Breakfast 6.95
            Country Fried Steak & Eggs 7.50
            Western Omelet 5.50
            French Toast 3.95
            Biscuits & Sausage Gravy 3.75
            #On the Side
            Bacon or Sausage 1.95
            Hash Browns 1.50
            Bottomless Coffee 0.85
            """)),
         menu2=("Burgers & Blue Plates", menu("""
            #Burgers (with fries)
            Route 66 Burger 5.95
            Double Cheese Burger 7.25
            Patty Melt 6.50
            #Blue Plate Specials
            Meatloaf & Mashed Potatoes 7.95
            Hot Turkey Sandwich 6.95
            Chicken Fried Chicken 7.50
            Chili Bowl 3.95
            #Fountain
            Thick Shake or Malt 2.50
            Root Beer Float 2.25
            Darlene's Pie (slice) 2.25
            """))),
    dict(packet="CRABSHAK", name="Captain Pete's Crab Shack", short="Capt. Pete's", big="CRAB SHACK", cuisine="Seafood",
         slogan="Crack 'em, pick 'em, love 'em - right off the boat", address="Pier 3, Harbor Drive",
         between="at the foot of Pier Road", at=(14, 31), phone="555-0124",
         hours=["Daily 11:00am - 11:00pm", "Deck open May to October"],
         owner="Pete Morrow", role="Captain and Owner", motif="crab", ad="split", menus="columns",
         host="letter", theme=dict(bg=BLUE, fg=WHITE, accent=LRED, frame=YELLOW, soft=LCYAN, dark=CYAN),
         reservations="No reservations; first come, first cracked.", dress="Casual. Bibs provided!",
         smoking="Smoking allowed on the deck.", parking="Harbor Drive lot and along the pier.",
         cards="Visa, MasterCard and American Express", seats="160 seats inside and on the deck",
         meals="Lunch and Dinner", service="Dine in and carry out",
         greeting="Ahoy, mates! My boat, the Mary Ellen, brings the crabs in every morning and they "
                  "hit the steamer by noon. Paper on the tables, mallets in the bucket, cold beer in "
                  "the cooler. Don't wear your Sunday best!",
         menu1=("From the Steamer", menu("""
            #By the Dozen
            Steamed Blue Crabs (dozen) 18.95
            Jumbo Blue Crabs (dozen) 26.95
            Peel & Eat Shrimp (lb) 11.95
            Steamed Clams (bucket) 9.95
            Mussels in Garlic Broth 8.95
            #Platters (two sides)
            Crab Cake Platter 13.95
            Fried Shrimp Platter 12.50
            Fish & Chips 10.95
            Captain's Combo 16.95
            Snow Crab Legs 17.95
            """)),
         menu2=("Sides & Sips", menu("""
            #Starters
            Crab Dip & Crackers 5.95
            Clam Chowder (bowl) 3.95
            Hush Puppies 2.95
            #Sides
            Corn on the Cob 1.75
            Cole Slaw 1.50
            Old Bay Fries 2.25
            #Drinks
            Draft Beer (pitcher) 7.50
            Lemonade 1.25
            Key Lime Pie 2.95
            """))),
    dict(packet="GOLDDRAG", name="Golden Dragon Palace", short="Golden Dragon", big="GOLDEN DRAGON", cuisine="Chinese",
         slogan="Szechuan and Cantonese banquets for every occasion", address="620 Main Street",
         between="at Oak Avenue", at=(118, 17), phone="555-0186",
         hours=["Sun-Thu 11:30am - 10:00pm", "Fri-Sat 11:30am - 11:30pm", "Lunch buffet weekdays"],
         owner="David Chen", role="Manager", motif="lantern", ad="solid", menus="list",
         host="card", theme=dict(bg=RED, fg=YELLOW, accent=WHITE, frame=YELLOW, soft=GREY, dark=BLACK),
         reservations="Welcome; banquet rooms for up to 120.", dress="Casual.",
         smoking="No smoking.", parking="Free parking in our own lot on Oak Avenue.",
         cards="Visa, MasterCard and American Express", seats="240 seats and two banquet rooms",
         meals="Lunch and Dinner", service="Dine in, carry out and delivery",
         greeting="Welcome to the Golden Dragon! For twenty years our family has served Millbrook's "
                  "weddings, birthdays and Friday nights. Ask about our Peking Duck, carved at your "
                  "table - please order it a day ahead.",
         menu1=("Appetizers & Soups", menu("""
            #Appetizers
            Egg Roll (two) 2.50
            Pu Pu Platter for Two 9.95
            Crab Rangoon 4.50
            Spare Ribs 6.95
            Potstickers 4.95
            #Soups
            Wonton Soup 2.25
            Hot & Sour Soup 2.25
            Sizzling Rice Soup 3.95
            #Lunch Buffet
            Weekdays 11:30 - 2:30 6.95
            """)),
         menu2=("Dinner Specialties", menu("""
            #House Specialties
            Peking Duck (whole) 32.00
            General Tso's Chicken 10.95
            Orange Beef 11.95
            Kung Pao Shrimp 12.95
            Happy Family 14.95
            Sesame Chicken 10.50
            Lobster Cantonese 18.95
            Ma Po Tofu 8.95
            Beef with Broccoli 10.50
            Vegetable Lo Mein 7.95
            Family Dinner (per person) 13.95
            """))),
    dict(packet="KATZDELI", name="Katz & Sons Deli", short="Katz Deli", big="KATZ & SONS", cuisine="Deli",
         slogan="Piled high since 1948", address="305 Main Street",
         between="between Market Street and Elm Street", at=(66, 19), phone="555-0131",
         hours=["Mon-Sat  7:00am - 7:00pm", "Sunday   8:00am - 3:00pm"],
         owner="Sam Katz", role="Third generation", motif="sandwich", ad="banner", menus="columns",
         host="card", theme=dict(bg=BLACK, fg=WHITE, accent=YELLOW, frame=LRED, soft=GREY, dark=RED),
         reservations="Not taken. Take a number!", dress="Casual.",
         smoking="No smoking.", parking="Meters on Main Street; town lot behind the Green.",
         cards="Cash and Visa", seats="40 seats", meals="Breakfast and Lunch",
         service="Dine in, carry out and office delivery",
         greeting="My grandfather opened this counter in 1948 with one slicer and a barrel of "
                  "pickles. We still cure our own corned beef and pastrami, the rye comes from "
                  "Sunrise Bakehouse down the street, and the pickles are free.",
         menu1=("Sandwiches", menu("""
            #Hot Sandwiches
            Pastrami on Rye 4.95
            Corned Beef on Rye 4.95
            Reuben 4.75
            Brisket 4.50
            Hot Pastrami Melt 4.75
            #Cold Sandwiches
            Turkey Club 4.25
            Tuna Salad 3.50
            Egg Salad 3.25
            Chopped Liver 3.75
            Lox & Cream Cheese Bagel 4.25
            """)),
         menu2=("Soups, Sides & Sweets", menu("""
            #Soups
            Matzo Ball Soup 2.75
            Chicken Noodle 2.50
            Mushroom Barley 2.50
            #Sides
            Potato Knish 1.75
            Potato Latkes (three) 2.95
            Cole Slaw or Potato Salad 1.25
            Half-Sour Pickle free
            #Sweets & Drinks
            Cheesecake 2.75
            Black & White Cookie 1.25
            Egg Cream 1.50
            Dr. Brown's Soda 0.95
            """))),
    dict(packet="SUNRISE", name="Sunrise Bakehouse", short="Sunrise", big="SUNRISE", cuisine="Bakery",
         slogan="Fresh from our oven since 4 o'clock this morning", address="127 Mill Road",
         between="between Church Street and Main Street", at=(38, 14), phone="555-0109",
         hours=["Tue-Sat  6:00am - 2:00pm", "Sunday   7:00am - noon", "Closed Mondays"],
         owner="Annie Lindqvist", role="Baker", motif="sun", ad="split", menus="list",
         host="letter", theme=dict(bg=BROWN, fg=WHITE, accent=YELLOW, frame=YELLOW, soft=BLACK, dark=RED),
         reservations="Not needed.", dress="Casual. Slippers are fine.",
         smoking="No smoking.", parking="Two spaces out front; free all day on Mill Road.",
         cards="Cash only, please", seats="12 seats by the window", meals="Breakfast and Lunch",
         service="Dine in and carry out",
         greeting="Good morning, neighbour! The first loaves come out at five and the cinnamon "
                  "buns at six, so come early. Everything here is made from scratch with flour "
                  "from the old Millbrook mill. Order birthday cakes two days ahead.",
         menu1=("Breads & Pastries", menu("""
            #From the Oven
            Cinnamon Bun 1.25
            Butter Croissant 1.10
            Blueberry Muffin 1.00
            Cardamom Braid (slice) 0.95
            Fruit Danish 1.25
            Bagel & Cream Cheese 1.35
            #Loaves
            Millbrook Sourdough 2.75
            Seeded Rye 2.50
            Cinnamon Raisin 2.95
            """)),
         menu2=("Light Lunch & Coffee", menu("""
            #Light Lunch
            Soup of the Day 1.95
            Quiche Slice 2.95
            Cheese Scone & Soup 2.95
            Ham & Swiss on Sourdough 2.95
            #Sweets
            Carrot Cake 1.75
            Brownie 0.95
            Lemon Bar 0.85
            #Drinks
            Coffee 0.65
            Hot Chocolate 0.85
            """))),
    dict(packet="ANCHOR", name="The Rusty Anchor Pub", short="Rusty Anchor", big="RUSTY ANCHOR", cuisine="Bar",
         slogan="Cold beer, warm welcome, darts every Thursday", address="44 Water Street",
         between="at Mill Road", at=(40, 25), phone="555-0175",
         hours=["Mon-Sat  noon - 1:00am", "Sunday   noon - 10:00pm", "Kitchen closes 11:00pm"],
         owner="Fergus O'Malley", role="Publican", motif="anchor", ad="solid", menus="columns",
         host="card", theme=dict(bg=GREEN, fg=WHITE, accent=YELLOW, frame=YELLOW, soft=BLACK, dark=BLACK),
         reservations="Not taken.", dress="Casual.",
         smoking="Smoking allowed.", parking="Lot across Water Street, free after 6pm.",
         cards="Visa and MasterCard", seats="80 seats, bar and snug", meals="Lunch and Dinner",
         service="Dine in",
         greeting="Céad míle fáilte - a hundred thousand welcomes! Twelve taps, a proper pint of "
                  "stout, the best fish and chips on the harbour and a quiz every Tuesday. "
                  "Fishermen drink here, so the stories are free and mostly true.",
         menu1=("Pub Grub", menu("""
            #Starters
            Buffalo Wings 3.95
            Potato Skins 3.50
            Onion Rings 2.50
            #Mains
            Fish & Chips 4.95
            Shepherd's Pie 4.75
            Bangers & Mash 4.50
            Anchor Burger 4.25
            Ploughman's Lunch 3.95
            Irish Stew 4.50
            """)),
         menu2=("On Tap", menu("""
            #Pints
            Irish Stout 2.75
            Harbor Amber Ale 2.50
            English Bitter 2.75
            Domestic Lager 1.75
            Hard Cider 2.50
            #Spirits
            Irish Whiskey 3.25
            Dark Rum 2.75
            #Soft Drinks
            Soda or Ginger Ale 0.95
            Irish Coffee 3.50
            """))),
    dict(packet="PIZZA", name="Luigi's Pizza Kitchen", short="Luigi's", big="LUIGI'S", cuisine="Italian",
         slogan="Hand-tossed, brick-oven, delivered hot", address="512 Main Street",
         between="at Elm Street", at=(92, 19), phone="555-0190",
         hours=["Sun-Thu 11:00am - 11:00pm", "Fri-Sat 11:00am - 1:00am", "Free delivery in Millbrook"],
         owner="Luigi Esposito", role="Pizzaiolo", motif="pizza", ad="banner", menus="list",
         host="letter", theme=dict(bg=GREEN, fg=WHITE, accent=LRED, frame=WHITE, soft=YELLOW, dark=RED),
         reservations="Not taken; call ahead for large orders.", dress="Casual.",
         smoking="No smoking.", parking="Small lot on Elm Street; 10-minute pickup spaces.",
         cards="Visa and MasterCard", seats="36 seats", meals="Lunch and Dinner",
         service="Dine in, carry out and delivery",
         greeting="Ciao! The dough rests for two days, the oven burns oak at 700 degrees, and "
                  "the mozzarella is pulled fresh every afternoon. Delivery is free anywhere in "
                  "Millbrook - thirty minutes or your garlic knots are on us.",
         menu1=("Pizzas", menu("""
            #Brick-Oven Pizza (12" / 16")
            Cheese 6.95/9.95
            Pepperoni 7.95/10.95
            Margherita 7.95/10.95
            Luigi's Supreme 9.95/13.95
            White Pizza 8.50/11.95
            Veggie Garden 8.95/12.50
            Meat Lovers 9.95/13.95
            #Extras
            Each topping 0.75/1.25
            Calzone 6.50
            Stromboli 6.95
            """)),
         menu2=("Pasta, Subs & Salads", menu("""
            #Pasta
            Baked Ziti 6.50
            Spaghetti Marinara 5.95
            #Hot Subs
            Meatball Parm Sub 4.95
            Chicken Parm Sub 5.50
            Italian Cold Cut Sub 4.75
            #Salads & Sides
            Garden Salad 2.95
            Antipasto Salad 5.25
            Garlic Knots (six) 1.95
            Mozzarella Sticks 3.50
            #Drinks
            Soda (2 liter) 1.99
            """))),
    dict(packet="HARBOR", name="Harbor Lights Oyster Bar", short="Harbor Lights", big="HARBOR LIGHTS", cuisine="Seafood",
         slogan="Oysters, champagne and the finest view of the harbour", address="260 Harbor Drive",
         between="at Market Street", at=(66, 31), phone="555-0151",
         hours=["Tue-Sun  5:00pm - 11:00pm", "Raw bar from 4:00pm"],
         owner="Margaret Hale", role="General Manager", motif="lighthouse", ad="split", menus="columns",
         host="card", theme=dict(bg=BLUE, fg=WHITE, accent=YELLOW, frame=LCYAN, soft=LBLUE, dark=BLACK),
         reservations="Recommended; window tables on request.", dress="Formal: jacket required.",
         smoking="No smoking.", parking="Valet parking; harbour lot across the street.",
         cards="Visa, MasterCard and American Express", seats="96 seats and the raw bar",
         meals="Dinner", service="Dine in",
         greeting="Good evening, and welcome to Harbor Lights. Our oysters come from six beds "
                  "along the coast and are shucked to order. The wine cellar holds four hundred "
                  "labels; our sommelier will gladly help you choose.",
         menu1=("The Raw Bar", menu("""
            #Oysters (half dozen)
            Millbrook Point 12.00
            Blue Point 11.00
            Wellfleet 13.50
            Kumamoto 15.00
            #Raw Bar
            Littleneck Clams 9.00
            Shrimp Cocktail 12.50
            Chilled Lobster Half 19.00
            Seafood Tower (for two) 58.00
            #Champagne
            By the glass 11.00
            """)),
         menu2=("Entrees", menu("""
            #From the Sea
            Lobster Thermidor 34.00
            Pan-Seared Sea Scallops 27.50
            Dover Sole Meuniere 36.00
            Grilled Swordfish 26.00
            Bouillabaisse 29.00
            Oysters Rockefeller 16.00
            #Desserts
            Creme Brulee 8.50
            Chocolate Souffle 9.50
            Cheese Course 12.00
            """))),
    dict(packet="STEAK", name="Blue Ridge Steakhouse", short="Blue Ridge", big="BLUE RIDGE", cuisine="American",
         slogan="Prime beef, aged 28 days, and a cellar to match", address="780 Ridge Road",
         between="east of Station Road, on the hill", at=(144, -1), phone="555-0100",
         hours=["Mon-Sat  5:30pm - 11:00pm", "Cigar lounge until 1:00am", "Closed Sundays"],
         owner="Charles Whitfield", role="Proprietor", motif="ridge", ad="solid", menus="list",
         host="letter", theme=dict(bg=BLACK, fg=WHITE, accent=LCYAN, frame=LBLUE, soft=GREY, dark=BLUE),
         reservations="Required. Please call 555-0100.", dress="Formal: jacket and tie, please.",
         smoking="Cigars in the lounge only.", parking="Complimentary valet parking.",
         cards="Visa, MasterCard and American Express", seats="150 seats and three private rooms",
         meals="Dinner", service="Dine in",
         greeting="Good evening. Every steak we serve is USDA Prime, dry-aged in our own cellar "
                  "for twenty-eight days and broiled at 1800 degrees. Allow us to pair it with a "
                  "bottle from our cellar, and save room for the cheesecake.",
         menu1=("The Steaks", menu("""
            #USDA Prime, dry-aged
            Filet Mignon, 10 oz 34.00
            New York Strip, 16 oz 36.00
            Porterhouse for Two, 40 oz 74.00
            Bone-in Ribeye, 22 oz 38.00
            Chateaubriand for Two 78.00
            #From the Sea
            Broiled Lobster Tail 42.00
            Surf & Turf 56.00
            #Sides (to share)
            Creamed Spinach 8.00
            Lobster Mashed Potatoes 12.00
            """)),
         menu2=("Starters, Cellar & Sweets", menu("""
            #Starters
            Jumbo Shrimp Cocktail 16.00
            Oysters Rockefeller 15.00
            Steak Tartare 14.00
            Caesar Salad, tableside 11.00
            #From the Cellar
            Cabernet Sauvignon (btl) 85.00
            Bordeaux Grand Cru (btl) 190.00
            Single Malt Scotch 14.00
            #Sweets
            New York Cheesecake 10.00
            Bananas Foster, flambe 13.00
            """))),
    dict(packet="DIMSUM", name="Dim Sum Garden", short="Dim Sum Garden", big="DIM SUM", cuisine="Chinese",
         slogan="A hundred little dishes, rolling to your table", address="655 Church Street",
         between="at Oak Avenue", at=(118, 13), phone="555-0137",
         hours=["Daily 10:00am - 3:00pm (carts)", "Thu-Sun 5:00pm - 9:30pm (dinner)"],
         owner="Mei Lin Wong", role="Owner", motif="basket", ad="banner", menus="columns",
         host="card", theme=dict(bg=GREEN, fg=WHITE, accent=YELLOW, frame=LRED, soft=LGREEN, dark=BLACK),
         reservations="For parties of eight or more on weekends.", dress="Casual.",
         smoking="No smoking.", parking="Church Street lot, free with validation.",
         cards="Visa and MasterCard", seats="120 seats", meals="Breakfast, Lunch and Dinner",
         service="Dine in and carry out",
         greeting="Come hungry and bring friends! Our carts roll from ten o'clock with fresh "
                  "dumplings, buns and rice rolls from the kitchen every few minutes. Point at "
                  "what you like and we stamp your card - yum cha, Hong Kong style.",
         menu1=("From the Carts", menu("""
            #Steamed (per plate)
            Har Gow Shrimp Dumplings 2.95
            Siu Mai Pork Dumplings 2.75
            Char Siu Bao BBQ Pork Buns 2.50
            Rice Noodle Rolls 3.25
            Chicken Feet in Black Bean 2.50
            Sticky Rice in Lotus Leaf 3.50
            #Fried & Baked
            Spring Rolls 2.25
            Taro Dumplings 2.50
            Egg Custard Tarts 2.25
            Sesame Balls 2.25
            """)),
         menu2=("Dinner & Tea", menu("""
            #Dinner
            Salt & Pepper Squid 8.95
            Roast Duck, half 9.95
            Steamed Whole Fish 13.95
            Clay Pot Chicken & Rice 8.50
            Beef Chow Fun 7.50
            Yangzhou Fried Rice 6.95
            Baby Bok Choy with Garlic 5.50
            #Tea (per pot)
            Jasmine 1.00
            Chrysanthemum 1.00
            Pu-erh 1.25
            """))),
]


# ---------------------------------------------------------------------------
# The five screens of a restaurant.

def info_lines(rest):
    """Address, hours and phone, the lines every advertisement carries."""
    return [rest["address"] + ", Millbrook", rest["between"][0].upper() + rest["between"][1:]] + rest["hours"]


def invitation(rest):
    """A closing line that fits the meals the restaurant serves."""
    if "Dinner" in rest["meals"]:
        return "See you tonight!"
    return "See you in the morning!" if "Breakfast" in rest["meals"] else "See you at lunch!"


def restad(rest):
    """The advertisement, in the layout that the restaurant's table names."""
    t = rest["theme"]
    cv = Canvas(bg=t["bg"])
    style = rest["ad"]
    if style == "banner":
        cv.frame(1, 1, 22, 79, t["frame"], t["bg"], "double")
        word = rest["big"]
        cv.big(3, 40 - big_width(word) // 2, word, t["accent"])
        cv.center(7, "═" * (big_width(word) + 4), t["frame"])
        cv.center(8, rest["name"], WHITE)
        cv.center(10, '"' + rest["slogan"] + '"', t["fg"])
        h, w = motif_size(rest["motif"])
        cv.frame(12, 4, 20, 51, t["frame"], t["bg"], "single", inside=t["dark"])
        for i, line in enumerate(info_lines(rest)):
            cv.text(13 + i, 6, line, WHITE if i < 2 else YELLOW)
        cv.text(18, 6, rest["service"], GREY)
        cv.text(19, 6, "Call ", GREY)
        cv.text(19, 11, rest["phone"], LRED if t["dark"] != RED else WHITE)
        cv.pixels(12, 66 - w // 2, MOTIFS[rest["motif"]])
        cv.center(21, " " + rest["cuisine"] + " · " + rest["meals"] + " ", YELLOW if t["bg"] != BROWN else WHITE,
                  t["bg"], 2, 78)
    elif style == "split":
        cv.fill(1, 1, 22, 26, " ", GREY, t["dark"])
        for r in range(1, 23):
            cv.text(r, 27, "▌", t["frame"], t["bg"])
        h, w = motif_size(rest["motif"])
        cv.pixels(3, 14 - w // 2, MOTIFS[rest["motif"]], t["dark"])
        cv.center(4 + h, rest["cuisine"].upper(), WHITE, None, 1, 26)
        cv.center(5 + h, "─" * 14, t["frame"], None, 1, 26)
        for i, line in enumerate(rest["hours"]):
            cv.center(7 + h + i, line.split("  ")[0], YELLOW, None, 1, 26)
            if "  " in line:
                cv.center(8 + h + i, line.split("  ", 1)[1].strip(), GREY, None, 1, 26)
                h += 1
        words = rest["big"].split()
        row = 2
        for wd in words:
            if big_width(wd) > 50:
                continue
            cv.big(row, 54 - big_width(wd) // 2, wd, t["accent"])
            row += 4
        cv.center(row, rest["name"], WHITE, None, 29, 79)
        cv.hline(row + 1, 31, 77, t["frame"], None, "─")
        row = cv.para(row + 3, 32, 44, '"' + rest["slogan"] + '"', t["fg"])
        row += 1
        cv.frame(row, 31, row + 5, 77, t["frame"], t["bg"], "double", inside=BLACK)
        cv.text(row + 1, 33, rest["address"], WHITE)
        cv.text(row + 2, 33, rest["between"][0].upper() + rest["between"][1:], GREY)
        cv.text(row + 3, 33, rest["service"], GREY)
        cv.text(row + 4, 33, "Phone ", GREY)
        cv.text(row + 4, 39, rest["phone"], YELLOW)
        cv.center(21, invitation(rest), t["accent"], None, 29, 79)
    else:   # solid letters on a dark ground with a shaded border
        for c in range(1, 80):
            cv.put(1, c, "▄", t["frame"], t["bg"])
            cv.put(22, c, "▀", t["frame"], t["bg"])
        for r in range(2, 22):
            cv.put(r, 1, "█", t["frame"], t["bg"])
            cv.put(r, 79, "█", t["frame"], t["bg"])
        cv.fill(2, 2, 21, 2, "▒", t["dark"], t["bg"])
        cv.fill(2, 78, 21, 78, "▒", t["dark"], t["bg"])
        word = rest["big"]
        assert big_width(word) <= 74, rest["packet"] + " name too wide"
        cv.big(3, 40 - big_width(word) // 2, word, t["accent"], style="solid", shade=t["dark"])
        cv.center(9, "·  " + rest["name"] + "  ·", WHITE)
        h, w = motif_size(rest["motif"])
        cv.pixels(16 - h // 2, 5, MOTIFS[rest["motif"]])
        left, soft = 8 + w, t["soft"] if t["soft"] != t["bg"] else GREY
        row = cv.para(11, left, 72 - left, rest["slogan"] + ".", t["fg"])
        lines = info_lines(rest)
        cv.text(row + 1, left, lines[0], WHITE)
        cv.text(row + 2, left, lines[1], GREY)
        for i, line in enumerate(rest["hours"]):
            cv.text(row + 3 + i, left, line, soft)
        assert row + 3 + len(rest["hours"]) <= 20, rest["packet"] + " advertisement too long"
        cv.text(20, left, "Telephone " + rest["phone"], YELLOW)
        cv.text(20, 74 - len(rest["cuisine"]), rest["cuisine"].upper(), t["accent"])
    return cv


def menu_lines(sections):
    """A menu as lines: ("heading", text), ("item", name, price), ("gap",)."""
    lines = []
    for heading, items in sections:
        if lines:
            lines.append(("gap",))
        lines.append(("heading", heading))
        lines.extend(("item", name, price) for name, price in items)
    return lines


def split_columns(sections, height):
    """Splits a menu into two columns of at most height lines, as even as it goes.

    A split before a heading is preferred; a section split in the middle
    repeats its heading at the top of the second column.
    """
    lines = menu_lines(sections)
    best = None
    for k in range(1, len(lines)):
        left = lines[:k]
        right = lines[k:]
        if left[-1][0] == "gap":
            left = left[:-1]
        if right[0][0] == "gap":
            right = right[1:]
        if right[0][0] == "item":
            heading = [line for line in left if line[0] == "heading"][-1]
            right = [("heading", heading[1] + " (cont.)")] + right
            penalty = 3
        else:
            penalty = 0
        score = max(len(left), len(right)) + penalty
        if max(len(left), len(right)) <= height and (best is None or score < best[0]):
            best = (score, left, right)
    assert best, "menu too long for two columns"
    return best[1], best[2]


def menu_screen(rest, which):
    """One of the two menus, in the layout that the restaurant's table names."""
    t = rest["theme"]
    title, sections = rest["menu" + str(which)]
    cv = Canvas(bg=BLACK if rest["menus"] == "list" else t["bg"])
    if rest["menus"] == "columns":
        cv.fill(1, 1, 3, 79, " ", WHITE, t["dark"])
        cv.text(2, 3, rest["name"].upper(), YELLOW, t["dark"])
        cv.text(2, 77 - len(title), title, WHITE, t["dark"])
        cv.frame(4, 1, 21, 79, t["frame"], t["bg"], "double")
        cv.vline(40, 5, 20, t["frame"], None, "│")
        cv.text(4, 40, "╤", t["frame"])
        cv.text(21, 40, "╧", t["frame"])
        columns = split_columns(sections, 16)
        first = 5 + (16 - max(len(lines) for lines in columns)) // 2
        for col, lines in enumerate(columns):
            left, right = (3, 38) if col == 0 else (42, 77)
            for row, line in enumerate(lines, start=first):
                if line[0] == "heading":
                    cv.center(row, "» " + line[1] + " «", t["accent"], None, left, right)
                elif line[0] == "item":
                    cv.leader(row, left, right, line[1], line[2], t["fg"], YELLOW if t["bg"] != BROWN else WHITE,
                              t["soft"] if t["soft"] != t["bg"] else GREY)
        cv.center(22, "Menu %d of 2 · prices include tax · call %s" % (which, rest["phone"]),
                  t["fg"], t["bg"])
    else:
        h, w = motif_size(rest["motif"])
        cv.frame(1, 1, 22, 79, t["frame"], BLACK, "dh")
        cv.fill(2, 2, 21, 20, "▒", t["dark"] if t["dark"] != BLACK else BLUE, BLACK)
        cv.pixels(3, 11 - w // 2, MOTIFS[rest["motif"]], BLACK)
        cv.center(5 + h, rest["short"].upper(), WHITE, BLACK, 2, 20)
        tag = t["frame"] & 7 or GREY
        cv.center(7 + h, " MENU %d " % which, BLACK if tag in (GREY, CYAN, BROWN, GREEN) else WHITE, tag, 2, 20)
        cv.center(19, rest["phone"], YELLOW, BLACK, 2, 20)
        for r in range(2, 22):
            cv.text(r, 21, "│", t["frame"])
        cv.text(1, 21, "╤", t["frame"])
        cv.text(22, 21, "╧", t["frame"])
        cv.center(2, title.upper(), t["accent"], BLACK, 22, 78)
        cv.center(3, "─" * (len(title) + 6), t["frame"], BLACK, 22, 78)
        rows = sum(len(items) + 1 for _, items in sections)
        spacing = 1 if rows + len(sections) - 1 <= 18 else 0
        assert rows + spacing * (len(sections) - 1) <= 18, rest["packet"] + " menu too long"
        row = 4
        for heading, items in sections:
            cv.text(row, 25, heading, t["accent"] if t["accent"] != LRED else LRED, BLACK)
            row += 1
            for name, price in items:
                cv.leader(row, 27, 75, name, price, t["fg"] if t["fg"] != YELLOW else WHITE, YELLOW, DARKGREY, BLACK)
                row += 1
            row += spacing
    return cv


def map_screen(rest):
    """A street map of the restaurant's part of Millbrook."""
    t = rest["theme"]
    cv = Canvas(bg=BLACK)
    cv.fill(1, 1, 1, 79, " ", WHITE, t["dark"] if t["dark"] != BLACK else BLUE)
    cv.text(1, 3, "MAP", YELLOW)
    cv.text(1, 7, "· " + rest["name"] + " · " + rest["address"], WHITE)
    cv.text(1, 75, "N ^", YELLOW)
    cv.frame(2, 1, 18, 79, t["frame"], BLACK, "single")
    x, y = rest["at"]
    draw_town(cv, 3, 2, 17, 78, x, y, rest["packet"], (BLACK, GREY, WHITE))
    cv.text(19, 2, "■", LRED, BLACK, blink=True)
    cv.text(19, 4, rest["name"] + ", " + rest["address"], WHITE, BLACK)
    where = "(" + rest["between"] + ")"
    if 7 + len(rest["name"] + rest["address"] + where) <= COLS:
        cv.text(19, 7 + len(rest["name"] + rest["address"]), where, GREY, BLACK)
    cv.text(20, 2, "■", YELLOW, BLACK)
    cv.text(20, 4, "other restaurants in this guide", BROWN, BLACK)
    cv.text(20, 38, "░", LGREEN, GREEN)
    cv.text(20, 40, "parks", GREY, BLACK)
    cv.text(20, 47, "≈", LCYAN, BLUE)
    cv.text(20, 49, "Millbrook Harbor", GREY, BLACK)
    cv.text(21, 2, "Parking:", YELLOW, BLACK)
    cv.text(21, 11, rest["parking"], GREY, BLACK)
    cv.text(22, 2, "Questions? Call " + rest["phone"] + ".", DARKGREY, BLACK)
    return cv


def host_screen(rest):
    """The host's page: a greeting and the practical facts."""
    t = rest["theme"]
    facts = [("Reservations", rest["reservations"]), ("Dress code", rest["dress"]),
             ("Smoking", rest["smoking"]), ("Parking", rest["parking"]),
             ("Seating", rest["seats"]), ("We serve", rest["meals"]), ("Service", rest["service"]),
             ("Payment", rest["cards"])]
    if rest["host"] == "letter":
        cv = Canvas(bg=t["dark"] if t["dark"] != BLACK else BLUE)
        paper = BROWN if t["bg"] != BROWN else BLACK
        cv.fill(2, 5, 11, 75, " ", WHITE, paper)
        cv.shadow(2, 5, 11, 75)
        cv.text(3, 8, "From the desk of " + rest["owner"] + ", " + rest["role"], YELLOW, paper)
        row = cv.para(5, 8, 64, rest["greeting"], WHITE, paper)
        assert row <= 10, rest["packet"] + " greeting too long"
        cv.text(10, 50, "- " + rest["owner"], YELLOW, paper)
        cv.frame(13, 3, 22, 77, t["frame"], None, "double", inside=BLACK, title="Before you visit", title_fg=t["accent"])
        for i, (label, value) in enumerate(facts):
            assert len(value) <= 57, rest["packet"] + " " + label + " too long"
            cv.text(14 + i, 5, label.ljust(13), t["accent"], BLACK)
            cv.text(14 + i, 19, value, GREY if i % 2 else WHITE, BLACK)
        cv.fill(1, 1, 1, 79, " ", WHITE, t["dark"] if t["dark"] != BLACK else BLUE)
        cv.center(1, rest["name"] + " · " + rest["address"] + " · " + rest["phone"], WHITE)
    else:
        cv = Canvas(bg=BLACK)
        cv.fill(1, 1, 4, 79, " ", WHITE, t["bg"])
        cv.text(2, 3, "A WORD FROM YOUR HOST", t["accent"] if t["accent"] != t["bg"] else WHITE)
        cv.text(3, 3, rest["owner"] + " · " + rest["role"], WHITE)
        cv.text(2, 78 - len(rest["name"]), rest["name"], WHITE)
        cv.text(3, 78 - len(rest["phone"]) - 14, "Reservations: " + rest["phone"], YELLOW)
        for c in range(1, 80):
            cv.put(5, c, "▀", t["bg"], BLACK)
        h, w = motif_size(rest["motif"])
        cv.pixels(6, 4, MOTIFS[rest["motif"]], BLACK)
        row = cv.para(6, 8 + w, 70 - w, '"' + rest["greeting"] + '"', WHITE, BLACK)
        assert row <= 12, rest["packet"] + " greeting too long"
        cv.frame(12, 2, 21, 78, t["frame"] if t["frame"] != WHITE else GREY, BLACK, "single")
        for i, (label, value) in enumerate(facts):
            assert len(value) <= 56, rest["packet"] + " " + label + " too long"
            cv.text(13 + i, 4, "■", t["frame"], BLACK)
            cv.text(13 + i, 6, label + ":", t["accent"] if t["accent"] != WHITE else YELLOW, BLACK)
            cv.text(13 + i, 21, value, GREY, BLACK)
        cv.center(22, "We look forward to seeing you at " + rest["address"] + ".", DARKGREY, BLACK)
    return cv


# ---------------------------------------------------------------------------
# The door's own screens.

SKYLINE = ["..............................................................................",
           "........................Y............................................W.......",
           "...........kkk.........kkk..............kkkk.................kkk.....k........",
           "...........kYk...kk....kYk.....kkkkk....kYYk......kk.........kYk....kkk.......",
           "...kkkk....kkk...kk...kkkkk....kYkYk....kkkk.....kkkk...kkk..kkk...kkkkk......",
           "...kYYk..kkkYkkk.kk...kYkYk....kkkkk..kkkkkkkk...kYYk...kYk..kYk...kYkYk..kkk.",
           "..kkkkkk.kkkkkkk.kkkkkkkkkkkkk.kYkYk..kYkkYkYk...kkkk.kkkkkk.kkkkk.kkkkk..kYk.",
           "..kYkkYk.kYkYkYk.kYkkkYkkkYkkk.kkkkkkkkkkkkkkkkkkkYkkkkYkkYk.kYkYkkkYkYkkkkkk.",
           "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"]


def title_screen():
    """dnr.ans: the door's name over a night skyline of Millbrook."""
    cv = Canvas(bg=BLUE)
    cv.fill(1, 1, 1, 79, "▄", BLACK, BLUE)
    for i, (r, c) in enumerate([(2, 6), (3, 21), (2, 37), (4, 52), (2, 70), (5, 12), (3, 64), (6, 75)]):
        cv.put(r, c, "·" if i % 2 else "*", WHITE if i % 3 else YELLOW, BLUE)
    cv.fill(11, 1, 22, 79, " ", GREY, BLACK)
    cv.pixels(7, 1, SKYLINE + ["k" * 78], BLUE)
    cv.big(2, 40 - big_width("DINORO") // 2 - 6, "DINORO", YELLOW, style="solid", shade=LRED)
    plate = MOTIFS["plate"]
    cv.pixels(2, 58, plate, BLUE)
    cv.frame(13, 14, 19, 66, LCYAN, BLACK, "double", inside=BLACK)
    cv.center(14, "T H E   R E S T A U R A N T   G U I D E", WHITE)
    cv.center(15, "─" * 41, CYAN)
    cv.center(16, "Where to eat tonight in your town", LCYAN)
    cv.center(17, "Release 0896", YELLOW)
    cv.center(18, "menus · maps · reservations · downloads", GREY)
    cv.center(21, "Press ENTER to see what's cooking", DARKGREY)
    cv.text(22, 1, " " * 79, GREY, BLACK)
    return cv


def help_screen():
    """help.ans: a framed panel that explains the keys, over the main screen."""
    cv = Canvas()
    # Columns 2 to 78 cover everything the main screen writes inside its
    # boxes (titles and labels from column 3, the panel up to column 78).
    top, left, bottom, right = 2, 2, 21, 78
    cv.frame(top, left, bottom, right, LCYAN, BLUE, "double", inside=BLUE, title="Dinoro Help", title_fg=YELLOW)
    keys = [("R", "Redraw the screen."),
            ("C", "Choose preferences: answer five questions (food type, price"),
            ("", "range, seating size, smoking, attire) with the number shown"),
            ("", "beside your choice; 0 or Enter means no preference. Then pick"),
            ("", "a list: 5 = restaurants matching all five, 1 = at least one."),
            ("L", "List the restaurants that matched and pick one:"),
            ("", "2 moves down, 8 moves up, Enter picks it, Esc goes back."),
            ("D", "Download the current restaurant's packet (.dnr) to keep."),
            ("M", "Make a long distance request (coming in a later release)."),
            ("O", "Download the offline packet viewer (dnrview.zip)."),
            ("1-5", "Show the current restaurant's ad, menus 1 and 2, map, host."),
            ("H", "This help."),
            ("Q", "Quit and return to the BBS.")]
    row = top + 2
    for key, text in keys:
        if key:
            cv.text(row, left + 3, "[", DARKGREY)
            cv.text(row, left + 4, key, LMAGENTA)
            cv.text(row, left + 4 + len(key), "]", DARKGREY)
        cv.text(row, left + 10, text, WHITE if key else GREY)
        row += 1
    cv.hline(row, left + 1, right - 1, CYAN, BLUE)
    cv.text(row, left, "╟", LCYAN)
    cv.text(row, right, "╢", LCYAN)
    cv.para(row + 1, left + 3, right - left - 5,
            "Pick a restaurant first (C or L): its name and details then appear on the "
            "main screen, and keys 1 to 5 and D work on it. Screens pause at each page: "
            "Enter goes on, N stops.", LCYAN, BLUE)
    cv.center(bottom, " Press ENTER to return ", WHITE, BLUE, left, right)
    return cv


# ---------------------------------------------------------------------------
# The offline viewer's files.

README = """DINORO OFFLINE PACKET VIEWER
============================

A restaurant packet (NAME.dnr) that you download from Dinoro is a ZIP
archive. It holds the restaurant's details and five ANSI screens:

  temp.dat     the restaurant's details: name, phone, food, prices...
  restad.ans   the restaurant's advertisement
  menu1.ans    menu, page 1
  menu2.ans    menu, page 2
  map.ans      a street map showing where it is
  host.ans     a word from the host: reservations, dress code, parking

This archive holds two viewers. Both show the details first, then the
screens, with the same keys:

  0            the details (summary)
  1 to 5       Ad, Menu 1, Menu 2, Map, Host
  Enter, Space, Right arrow, Down arrow, Page Down
               the next one
  B, Backspace, Left arrow, Up arrow, Page Up
               the one before
  Home, End    the details, the last screen
  Esc, Q       quit (in the browser: close the packet)

Neither one sends anything anywhere or writes any file.

On Windows, macOS, or any system with a web browser: dnrview.html
-----------------------------------------------------------------
  Open dnrview.html in your web browser (double-click it), then pick the
  packet with the button or drop it on the page. The screens are drawn in
  the PC's colours with its line and block characters. The page works
  offline: it needs no other file and no network.

On Linux, in a terminal: dnrview
--------------------------------
  dnrview is a Linux program for x86-64 PCs that needs nothing else
  installed (it is linked statically). Unzip it, then:

        chmod +x dnrview
        ./dnrview ROSA.dnr

  In a modern terminal (a UTF-8 locale) the characters go out in UTF-8.
  Otherwise, as when you reach the system from a BBS terminal program,
  they go out in code page 437 as BBS screens use it. To choose:

        ./dnrview --utf8 ROSA.dnr      ./dnrview --cp437 ROSA.dnr

  Use a terminal of at least 80 columns by 24 lines; a larger one shows
  the page in its middle, and the page follows when you resize it. The
  viewer draws on the terminal's second screen and gives your own back
  when you quit. With no locale set, it asks the terminal which
  characters it shows.

  To keep the screens as one web page instead:

        ./dnrview --html ROSA.dnr ROSA.html

  Exit codes: 0 shown, 2 wrong arguments, 3 the file cannot be read,
  4 not a packet (no zip), 5 a damaged packet, 6 a member too large,
  7 a member with an unsafe name, 8 a file too large to be a packet,
  1 the web page cannot be written.

On DOS
------
  1. Unzip the packet into a directory of its own:
        MD ROSA
        PKUNZIP ROSA.dnr ROSA
  2. Make sure ANSI.SYS is loaded (DEVICE=C:\\DOS\\ANSI.SYS in CONFIG.SYS).
  3. Show a screen:
        TYPE ROSA\\menu1.ans
  An ANSI viewer or your terminal program's file viewer works too.

Enjoy your meal!
"""



# ---------------------------------------------------------------------------
# Writing and checking.

SCREENS = [("restad", restad), ("menu1", lambda r: menu_screen(r, 1)), ("menu2", lambda r: menu_screen(r, 2)),
           ("map", map_screen), ("host", host_screen)]


def screen_files(base):
    """Every screen file with the row it must stay above: (path, last row)."""
    files = [(os.path.join(base, "dnr.ans"), ROWS), (os.path.join(base, "help.ans"), 21)]
    for rest in RESTAURANTS:
        for kind, _ in SCREENS:
            files.append((os.path.join(base, "screens", rest["packet"], kind + ".ans"), ROWS))
    return files


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_all(base):
    write_file(os.path.join(base, "dnr.ans"), encode(title_screen()))
    write_file(os.path.join(base, "help.ans"), encode(help_screen()))
    for rest in RESTAURANTS:
        for kind, draw in SCREENS:
            write_file(os.path.join(base, "screens", rest["packet"], kind + ".ans"), encode(draw(rest)))
    write_file(os.path.join(base, "dnrview", "README.TXT"), README.replace("\n", "\r\n").encode("ascii"))


def check_all(base):
    """Checks every screen file; returns the number of faulty files."""
    bad = 0
    for path, last_row in screen_files(base):
        problems = check(path, last_row) if os.path.exists(path) else ["missing"]
        if path.endswith("help.ans"):
            cells, _ = play(open(path, "rb").read())
            if any(r == 23 and 72 <= c <= 78 for r, c in cells):
                problems.append("covers the [ENTER] prompt")
        for p in problems:
            print("%s: %s" % (path, p))
        bad += bool(problems)
    return bad


def main(argv):
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if len(argv) >= 2 and argv[0] == "--preview":
        preview(argv[1])
        return 0
    check_only = bool(argv) and argv[0] == "--check"
    args = argv[1:] if check_only else argv
    base = args[0] if args else here
    if not check_only:
        write_all(base)
    bad = check_all(base)
    print("%d screen files checked, %d faulty" % (len(screen_files(base)), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
