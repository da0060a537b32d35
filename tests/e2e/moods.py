"""The moods of the right-button menu, read from the program's own sources, so that the tests,
the soak, the bench and the screenshot script follow when a mood is added or moved:

  resources/Unit1.dfm  the menu's items, top to bottom: each one's name, caption and handler
  app/Unit1.cpp        what each handler does: a date mood's row of the mood table (its picture
                       and date pattern, and whether Sundays show red), or, for the break, the
                       picture its handler loads

and the date line each mood writes on given days, from the table that tests moods,
tests/e2e/date-lines.tsv: the expected texts and colours are the tests', never worked out here.
Raises MoodsUnreadable, naming the file, when a source no longer reads as this expects.
"""
import datetime
import os
import re
from collections import namedtuple

SRC = os.environ.get("SRC") or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FORM = os.path.join(SRC, "resources", "Unit1.dfm")
HANDLERS = os.path.join(SRC, "app", "Unit1.cpp")
DATE_LINES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "date-lines.tsv")


class MoodsUnreadable(Exception):
    pass


# item: 1 for the menu's top item; pattern is None for the break, which writes no date.
Mood = namedtuple("Mood", "item name caption handler picture pattern red_on_sunday")


def _form_string(text):
    """A string value of the form definition: quoted runs ('it''s') and #N characters."""
    out, at = [], 0
    for m in re.finditer(r"'((?:[^']|'')*)'|#(\d+)", text):
        if text[at:m.start()].strip():
            raise MoodsUnreadable("%s: cannot read the string %s" % (FORM, text))
        out.append(m[1].replace("''", "'") if m[1] is not None else chr(int(m[2])))
        at = m.end()
    return "".join(out)


def _c_string(text):
    return re.sub(r'\\(["\\])', r"\1", text)


def menu_items(form_text):
    """(name, caption, handler) of each item of the form's popup menu, top to bottom."""
    block = re.search(r"^\s*object \w+: TPopupMenu\n(.*?)^  end$", form_text, re.M | re.S)
    if not block:
        raise MoodsUnreadable("%s: no popup menu" % FORM)
    items = []
    for m in re.finditer(r"object (\w+): TMenuItem\n(.*?)\n\s*end", block[1], re.S):
        props = dict(re.findall(r"^\s*(\w+) = (.*)$", m[2], re.M))
        items.append((m[1], _form_string(props.get("Caption", "''")), props.get("OnClick", "")))
    return items


def _body(source, handler):
    m = re.search(r"\bTForm1::%s\s*\([^)]*\)\s*\{" % re.escape(handler), source)
    if not m:
        raise MoodsUnreadable("%s: no handler %s" % (HANDLERS, handler))
    depth, at = 1, m.end()
    while depth and at < len(source):
        depth += {"{": 1, "}": -1}.get(source[at], 0)
        at += 1
    return source[m.end():at - 1]


def read_moods(form_text, source):
    table = re.search(r"\bmoods\[\]\s*=\s*\{(.*?)\n\};", source, re.S)
    if not table:
        raise MoodsUnreadable("%s: no table of moods" % HANDLERS)
    rows = re.findall(r'\{\s*"((?:[^"\\]|\\.)*)"\s*,\s*"((?:[^"\\]|\\.)*)"\s*,\s*(true|false)\s*\}', table[1])
    moods = []
    for item, (name, caption, handler) in enumerate(menu_items(form_text), 1):
        body = _body(source, handler)
        row = re.search(r"\bmoods\[(\d+)\]", body)
        if row:
            if int(row[1]) >= len(rows):
                raise MoodsUnreadable("%s: %s shows row %s of a table of %d" % (HANDLERS, handler, row[1], len(rows)))
            picture, pattern, red = rows[int(row[1])]
            moods.append(Mood(item, name, caption, handler, picture, _c_string(pattern), red == "true"))
            continue
        picture = re.search(r'"([^"]+\.bmp)"', body)
        if not picture:
            raise MoodsUnreadable("%s: %s shows neither a row of the table nor a picture" % (HANDLERS, handler))
        moods.append(Mood(item, name, caption, handler, picture[1], None, False))
    if not moods:
        raise MoodsUnreadable("%s: the menu has no items" % FORM)
    return moods


def _read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError as e:
        raise MoodsUnreadable("%s: %s" % (path, e.strerror)) from None


MOODS = read_moods(_read(FORM), _read(HANDLERS))
BREAK = next((m for m in MOODS if m.pattern is None), None)
PICTURES = sorted({m.picture for m in MOODS})


def mood_named(caption):
    return next(m for m in MOODS if m.caption == caption)


# --- the date lines the tests expect --------------------------------------------------------

DateLine = namedtuple("DateLine", "text colour")


def read_date_lines(text, path=DATE_LINES):
    """{day: {caption: DateLine}} from the table: a header row "day" and the moods' captions, then
    one row a day, each cell the date line that mood writes that day, "*" after it when red."""
    rows = [line.split("\t") for line in text.split("\n") if line and not line.startswith("#")]
    if not rows or rows[0][0] != "day":
        raise MoodsUnreadable("%s: no header row" % path)
    captions, table = rows[0][1:], {}
    for row in rows[1:]:
        if len(row) != len(captions) + 1:
            raise MoodsUnreadable("%s: the row %s has %d cells for %d moods" % (path, row[0], len(row) - 1, len(captions)))
        day = datetime.date.fromisoformat(row[0])
        table[day] = {c: DateLine(t[:-1], "red") if t.endswith("*") else DateLine(t, "black")
                      for c, t in zip(captions, row[1:])}
    return captions, table


DATE_LINE_MOODS, DATE_LINES_BY_DAY = read_date_lines(_read(DATE_LINES))


def date_line(mood, day):
    """The DateLine the tests expect mood (a Mood) to write on day, or None when the table has no
    row for that day."""
    row = DATE_LINES_BY_DAY.get(day)
    if row is None:
        return None
    if mood.caption not in row:
        raise MoodsUnreadable("%s: no column for %s" % (DATE_LINES, mood.caption))
    return row[mood.caption]
