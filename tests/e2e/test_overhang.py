#!/usr/bin/python3
"""A picture larger than the labels shows under them wherever they draw no ink: each label is
white over its own line only, and below the line (where the feet of parentheses reach) only
its ink covers the picture. Checked at scale 1 and 2, as the window opens and scrolled to
another part of the picture."""
from e2e import *

# A weekday, so that the date line is black: black ink over the picture darkens it, and no
# channel of a pixel outside the lines may be lighter than the picture's.
DAY = "2025-03-03 10:20:30"
BLUE = (0x30, 0x60, 0xc0)
PICTURE_W, PICTURE_H = 700, 300
# Lighter than the picture in some channel by more than this: not the picture, nor black ink
# blended into it.
LIGHTER = 16


def on_screen(box, scale):
    """A box of the accessibility tree, which counts in device-independent pixels, in the
    screen's own."""
    return tuple(v * scale for v in box)


def viewport(program, scale, cx, cy, cw, ch):
    """The client area's part that the scroll bars leave, in client coordinates."""
    right, bottom = cw, ch
    for _, role, _, box, showing in tree(program):
        if role == "scroll bar" and box and showing:
            box = on_screen(box, scale)
            if box[2] > box[3]:
                bottom = min(bottom, box[1] - cy)
            else:
                right = min(right, box[0] - cx)
    return right, bottom


def lighter_than_picture(program, scale, shot_name):
    """The pixels of the picture, outside the two lines, that are lighter than it: where the
    labels paint something other than their ink over it. Raises Fail with how many and where."""
    W = program.window
    cx, cy, cw, ch = client_geometry(W)
    right, bottom = viewport(program, scale, cx, cy, cw, ch)
    now = lines(program)
    date_box, clock_box = on_screen(now.date_box, scale), on_screen(now.clock_box, scale)
    shot = client_shot(W)
    if os.environ.get("OVERHANG_SHOTS"):
        subprocess.run(["import", "-window", str(W), os.path.join(os.environ["OVERHANG_SHOTS"], shot_name)])
    # The picture's corner on the screen, from the date line's, which is 140, 8 from it.
    px = date_box[0] - 140 * scale - cx
    py = date_box[1] - 8 * scale - cy
    boxes = [(x - cx, y - cy, w, h) for x, y, w, h in (date_box, clock_box)]
    bad = []
    for x, y, c in shot.pixels():
        if not (px <= x < px + PICTURE_W * scale and py <= y < py + PICTURE_H * scale) or x >= right or y >= bottom:
            continue
        if any(bx <= x < bx + bw and by <= y < by + bh for bx, by, bw, bh in boxes):
            continue
        if any(c[i] > BLUE[i] + LIGHTER for i in range(3)):
            bad.append((x, y, c))
    if bad:
        rows = sorted({y for _, y, _ in bad})
        raise Fail("%d pixels lighter than the picture outside the lines (%s), in rows %s; first at %d,%d #%02X%02X%02X"
                   % (len(bad), now.corners(), rows, bad[0][0], bad[0][1], *bad[0][2]))
    return "%d x %d seen, lines: %s" % (right, bottom, now.corners())


copy_pictures()
with open(os.path.join(RUN, "2.bmp"), "wb") as f:
    f.write(bmp24(PICTURE_W, PICTURE_H, BLUE))

for scale in (1, 2):
    env = fake_time(DAY)
    env["QT_SCALE_FACTOR"] = str(scale)
    program = Program(env)
    W = program.main_window()
    if not first_tick_text(program):
        bail_out("scale %d: the clock line stays empty" % scale)
    try:
        choose_mood(program, 1)
    except Fail as e:
        bail_out("scale %d: %s" % (scale, e))
    check_eq("scale %d: the date line reads 03/03 (月)" % scale, wait_line(program, "date", "03/03 (月)"), "03/03 (月)")
    check("scale %d: as opened, the picture shows everywhere outside the lines but for their ink" % scale,
          lighter_than_picture, program, scale, "opened-%d.png" % scale)
    # Scrolled down and to the right: the lines move over another part of the picture.
    cx, cy, _, _ = client_geometry(W)
    run("xdotool", "mousemove", str(cx + 60 * scale), str(cy + 60 * scale), "click", "5", "click", "7", "click", "7")
    time.sleep(0.5)
    check("scale %d: scrolled, the picture shows everywhere outside the lines but for their ink" % scale,
          lighter_than_picture, program, scale, "scrolled-%d.png" % scale)
    program.stop()

finish()
