#!/usr/bin/env python3
"""Writes the SVG sources of every image under assets/images.

The SVG files are what the build renders and what is committed; this script is
how they were drawn, so shared shapes (hats, icons, badge frames) are defined
once here instead of being copied between files. Edit here, run it, commit both:

    python3 tools/artc/draw_art.py
"""

import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "images")

# Piece colours, button colours and the house inks.
GREEN = "#50de72"
ORANGE = "#ff9500"
BLUE = "#007aff"
RED = "#ff3b30"
ATOMIZE = "#6cc0c5"
MIDDLE = "#eeb24a"
CLONE = "#e46a5d"
YELLOW = "#ffd800"
INK = "#3b3541"
WHITE = "#ffffff"
GOLD = "#ffc53d"
SILVER = "#c9d1d9"
BRONZE = "#e3965b"
FONT = "font-family=\"DejaVu Sans\" font-weight=\"bold\""


def shade(colour, factor):
    """The colour darkened (factor < 1) or lightened towards white (factor > 1)."""
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    if factor <= 1:
        r, g, b = (round(c * factor) for c in (r, g, b))
    else:
        t = factor - 1
        r, g, b = (round(c + (255 - c) * t) for c in (r, g, b))
    return "#%02x%02x%02x" % (r, g, b)


def svg(width, height, body, defs=""):
    head = ('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="0 0 %g %g">\n'
            % (width, height, width, height))
    note = "<!-- Drawn by tools/artc/draw_art.py; change it there. -->\n"
    if defs:
        defs = "<defs>\n%s\n</defs>\n" % defs
    return head + note + defs + body + "\n</svg>\n"


def write(path, text):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    # Leave unchanged files alone so the build redraws only what changed.
    if os.path.exists(full):
        with open(full, encoding="utf-8") as old:
            if old.read() == text:
                return
    with open(full, "w", encoding="utf-8") as out:
        out.write(text)


def text(x, y, size, content, fill=INK, anchor="middle", extra=""):
    return ('<text x="%g" y="%g" font-size="%g" %s fill="%s" text-anchor="%s" %s>%s</text>'
            % (x, y, size, FONT, fill, anchor, extra, content))


def star_points(cx, cy, outer, inner, points=5, rotation=-90):
    coords = []
    for k in range(points * 2):
        r = outer if k % 2 == 0 else inner
        a = math.radians(rotation + k * 180 / points)
        coords.append("%.2f,%.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return " ".join(coords)


def star(cx, cy, outer, fill, inner_ratio=0.45, extra=""):
    return '<polygon points="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round" %s/>' % (
        star_points(cx, cy, outer, outer * inner_ratio), fill, fill, outer * 0.18, extra)


# ---------------------------------------------------------------------------
# Hats. Each is drawn in a 35 x 35 frame whose centre sits 15 above the dot's
# centre once the hat has settled, so the brims sit near y = 22 and cover the
# top of the dot. Each colour has its own outline: red a top hat, blue a
# bowler, green a beanie with a pom-pom, orange a pointed witch hat. A hat is a
# list of (shape, role) pairs; the silhouette (the "bg_" frame) is the same
# shapes in white, grown by 2 units.

def hat_shapes(kind):
    if kind == "red":
        return [
            ('<rect x="9.5" y="3" width="16" height="18" rx="2.5" fill="{main}"/>', True),
            ('<rect x="9.5" y="14.5" width="16" height="4.5" fill="{dark}"/>', False),
            ('<rect x="3.5" y="19" width="28" height="5.5" rx="2.75" fill="{main}"/>', True),
            ('<rect x="12" y="5" width="2.6" height="8" rx="1.3" fill="#fff" opacity="0.35"/>', False),
        ]
    if kind == "blue":
        return [
            ('<path d="M7.5,21 C7.5,6 27.5,6 27.5,21 Z" fill="{main}"/>', True),
            ('<path d="M7.6,17 H27.4 C27.5,18.2 27.5,19.4 27.5,20.5 H7.5 C7.5,19.4 7.5,18.2 7.6,17 Z" fill="{dark}"/>', False),
            ('<path d="M3,20.5 Q17.5,25.5 32,20.5 Q33,24 29,25 Q17.5,28 6,25 Q2,24 3,20.5 Z" fill="{main}"/>', True),
            ('<path d="M12,14 Q12.5,10 16,9" stroke="#fff" stroke-width="2" stroke-linecap="round" fill="none" opacity="0.4"/>', False),
        ]
    if kind == "green":
        return [
            ('<path d="M5.5,21 C5.5,6.5 29.5,6.5 29.5,21 Z" fill="{main}"/>', True),
            ('<circle cx="17.5" cy="7" r="4.5" fill="{light}"/>', True),
            ('<rect x="4" y="18" width="27" height="7" rx="3.5" fill="{dark}"/>', True),
            ('<path d="M9,19.5 V23.5 M13,19.5 V23.5 M17.5,19.5 V23.5 M22,19.5 V23.5 M26,19.5 V23.5" '
             'stroke="{main}" stroke-width="1.4" stroke-linecap="round"/>', False),
            ('<path d="M10,15 Q11,11.5 14,10.5" stroke="#fff" stroke-width="2" stroke-linecap="round" fill="none" opacity="0.4"/>', False),
        ]
    if kind == "orange":
        return [
            ('<path d="M9,21 L15.5,8 Q18.5,2 27.5,3 Q21.5,5.5 20.5,9.5 L26,21 Z" fill="{main}"/>', True),
            ('<path d="M10.8,16.5 H24.2 L25.6,19.5 H9.4 Z" fill="{dark}"/>', False),
            ('<rect x="15.5" y="16" width="4" height="4" rx="0.8" fill="none" stroke="' + YELLOW + '" stroke-width="1.2"/>', False),
            ('<ellipse cx="17.5" cy="21.8" rx="14.5" ry="3.4" fill="{main}"/>', True),
            ('<path d="M14.5,14 L17,9" stroke="#fff" stroke-width="2" stroke-linecap="round" opacity="0.4"/>', False),
        ]
    raise ValueError(kind)


HAT_COLOURS = {"red": RED, "blue": BLUE, "green": GREEN, "orange": ORANGE}


def hat(kind, colour=None):
    colour = colour or HAT_COLOURS[kind]
    fills = {"main": colour, "dark": shade(colour, 0.72), "light": shade(colour, 1.3)}
    return "\n".join(s.format(**fills) for s, _ in hat_shapes(kind))


def hat_silhouette(kind):
    parts = []
    for shape, outline in hat_shapes(kind):
        if outline:
            s = shape.format(main=WHITE, dark=WHITE, light=WHITE)
            parts.append(s.replace("/>", ' stroke="#fff" stroke-width="4" stroke-linejoin="round"/>', 1)
                         if "stroke=" not in s else s)
    return "\n".join(parts)


def dot_face(cx=15, cy=15, scale=1.0):
    """The dot: white (the screens tint it), a soft lower shade, eyes and a moustache."""
    return ('<g transform="translate(%g,%g) scale(%g) translate(-15,-15)">\n'
            '<circle cx="15" cy="15" r="14.5" fill="#e4e4e4"/>\n'
            '<circle cx="15" cy="13.6" r="13.2" fill="#fff"/>\n'
            '<ellipse cx="10.5" cy="14.5" rx="1.9" ry="2.5" fill="%s"/>\n'
            '<ellipse cx="19.5" cy="14.5" rx="1.9" ry="2.5" fill="%s"/>\n'
            '<circle cx="11.1" cy="13.6" r="0.65" fill="#fff"/>\n'
            '<circle cx="20.1" cy="13.6" r="0.65" fill="#fff"/>\n'
            '<path d="M15,19 C12.5,17.8 9.5,18.6 7.8,21.2 C10,20.6 12.6,21.8 15,20.6 '
            'C17.4,21.8 20,20.6 22.2,21.2 C20.5,18.6 17.5,17.8 15,19 Z" fill="%s"/>\n'
            '</g>' % (cx, cy, scale, INK, INK, INK))


def bomb_cap():
    # 25 x 15 frame; its centre is the hat layer's centre, 15 above the ball's centre.
    return ('<path d="M13,4.5 Q14,1 17.5,2.5" stroke="#c8a165" stroke-width="2" fill="none" stroke-linecap="round"/>\n'
            '<rect x="7" y="4.5" width="11" height="10" rx="2" fill="#4a4a55"/>\n'
            '<ellipse cx="12.5" cy="5.2" rx="5.5" ry="1.8" fill="#777784"/>\n'
            '<rect x="8.6" y="7" width="1.8" height="6" rx="0.9" fill="#fff" opacity="0.3"/>')


def bomb_cap_silhouette():
    return '<rect x="8.5" y="5.5" width="15" height="13.5" rx="4" fill="#fff"/>'


def spark(cx, cy, size):
    """The lit fuse: an uneven burst, so that turning it by a third each frame flickers."""
    rays = [1.0, 0.62, 0.86, 0.55, 0.95, 0.7, 0.8, 0.5]
    outer, inner = [], []
    for k, ray in enumerate(rays):
        a = math.radians(-90 + k * 45)
        b = math.radians(-90 + k * 45 + 22.5)
        outer.append("%.2f,%.2f" % (cx + size * ray * math.cos(a), cy + size * ray * math.sin(a)))
        outer.append("%.2f,%.2f" % (cx + size * 0.36 * math.cos(b), cy + size * 0.36 * math.sin(b)))
        inner.append("%.2f,%.2f" % (cx + size * 0.62 * ray * math.cos(a), cy + size * 0.62 * ray * math.sin(a)))
        inner.append("%.2f,%.2f" % (cx + size * 0.22 * math.cos(b), cy + size * 0.22 * math.sin(b)))
    return ('<polygon points="%s" fill="#ffd23f" stroke="#ffd23f" stroke-width="0.8" stroke-linejoin="round"/>\n'
            '<polygon points="%s" fill="%s"/>\n<circle cx="%g" cy="%g" r="%g" fill="#fff"/>'
            % (" ".join(outer), " ".join(inner), ORANGE, cx, cy, size * 0.16))


def mr_hat(cx, cy, size, colour, kind="red", hat_colour=None):
    """A whole piece (dot, its ring and its hat), `size` across the dot ring."""
    s = size / 35.0
    return ('<g transform="translate(%g,%g) scale(%g)">\n'
            '<circle cx="0" cy="1" r="17.5" fill="#000" opacity="0.12"/>\n'
            '<circle cx="0" cy="0" r="17.5" fill="#fff"/>\n'
            '<circle cx="0" cy="0" r="14.5" fill="%s"/>\n'
            '<g opacity="0.9">%s</g>\n'
            '<g transform="translate(-17.5,-32.5)">\n%s\n%s\n</g>\n</g>'
            % (cx, cy, s, colour, dot_face_coloured(), hat_silhouette(kind), hat(kind, hat_colour)))


def dot_face_coloured():
    # The face features alone, for pictures where the dot is already filled with a colour.
    return ('<g transform="translate(-15,-15)">'
            '<ellipse cx="10.5" cy="14.5" rx="1.9" ry="2.5" fill="%s"/>'
            '<ellipse cx="19.5" cy="14.5" rx="1.9" ry="2.5" fill="%s"/>'
            '<path d="M15,19 C12.5,17.8 9.5,18.6 7.8,21.2 C10,20.6 12.6,21.8 15,20.6 '
            'C17.4,21.8 20,20.6 22.2,21.2 C20.5,18.6 17.5,17.8 15,19 Z" fill="%s"/></g>' % (INK, INK, INK))


def bomb(cx, cy, r, lit=True):
    """A round bomb with its collar and fuse, for icons and badges."""
    parts = ['<g transform="translate(%g,%g) scale(%g)">' % (cx, cy, r / 15.0),
             '<circle cx="0" cy="0" r="15" fill="#2b2630"/>',
             '<ellipse cx="-5" cy="-6" rx="4.5" ry="3" fill="#fff" opacity="0.25" transform="rotate(-35 -5 -6)"/>',
             '<g transform="translate(-12.5,-22.5)">%s</g>' % bomb_cap()]
    if lit:
        parts.append('<g transform="translate(5,-20)">%s</g>' % spark(0, 0, 7))
    parts.append("</g>")
    return "\n".join(parts)


# ---------------------------------------------------------------------------
# The piece sheet: exactly the 13 frame rectangles of the dotSheet module on
# 135 x 135. Every frame's drawing is clipped to its own rectangle, so nothing
# bleeds into a neighbour when the sheet is sampled at 2x or 4x.

SHEET_FRAMES = [
    ("bg_hat_blue", 70, 70, 35, 35),
    ("bg_hat_bomba", 30, 105, 32, 20),
    ("bg_hat_green", 95, 35, 35, 35),
    ("bg_hat_orange", 35, 70, 35, 35),
    ("bg_hat_red", 60, 35, 35, 35),
    ("dot", 0, 105, 30, 30),
    ("dot_bg", 97, 0, 35, 35),
    ("hat_blue", 62, 0, 35, 35),
    ("hat_bomba", 35, 25, 25, 15),
    ("hat_green", 0, 70, 35, 35),
    ("hat_orange", 0, 35, 35, 35),
    ("hat_red", 0, 0, 35, 35),
    ("mecha", 35, 0, 25, 25),
]


def frame_art(name):
    if name.startswith("bg_hat_"):
        kind = name[len("bg_hat_"):]
        return bomb_cap_silhouette() if kind == "bomba" else hat_silhouette(kind)
    if name.startswith("hat_"):
        kind = name[len("hat_"):]
        return bomb_cap() if kind == "bomba" else hat(kind)
    if name == "dot":
        return dot_face()
    if name == "dot_bg":
        return ('<circle cx="17.5" cy="18" r="16.8" fill="#d9d9d9"/>\n'
                '<circle cx="17.5" cy="17.4" r="16.8" fill="#fff"/>')
    if name == "mecha":
        return spark(12.5, 12.5, 11.5)
    raise ValueError(name)


def dot_sheet():
    defs, body = [], []
    for name, x, y, w, h in SHEET_FRAMES:
        defs.append('<clipPath id="clip_%s"><rect x="0" y="0" width="%d" height="%d"/></clipPath>' % (name, w, h))
        body.append('<!-- %s: %d,%d %dx%d -->\n<g transform="translate(%d,%d)" clip-path="url(#clip_%s)">\n%s\n</g>'
                    % (name, x, y, w, h, x, y, name, frame_art(name)))
    write("game/dotSheet.svg", svg(135, 135, "\n".join(body), "\n".join(defs)))


# ---------------------------------------------------------------------------
# Uniform sheets: frames of one size side by side in one row.

def uniform_sheet(path, frame_w, frame_h, frames, draw):
    body = []
    defs = ['<clipPath id="frame"><rect x="0" y="0" width="%d" height="%d"/></clipPath>' % (frame_w, frame_h)]
    for k in range(frames):
        body.append('<g transform="translate(%d,0)" clip-path="url(#frame)">\n%s\n</g>' % (k * frame_w, draw(k)))
    write(path, svg(frame_w * frames, frame_h, "\n".join(body), "\n".join(defs)))


def humo_frame(k):
    # A puff that swells and breaks up; white so that it takes the piece's colour.
    t = k / 4.0
    parts = []
    puffs = [(-9, 4, 8), (9, 5, 8), (0, -6, 10), (-4, 10, 7), (7, -2, 7), (0, 3, 11)]
    for dx, dy, r in puffs:
        # Kept inside the 45 x 50 frame at its largest, so no puff is cut off.
        spread = 1 + 0.75 * t
        rr = r * (0.55 + 0.4 * t) * (1 - 0.3 * t * (1 if r < 9 else 0))
        cx, cy = 22.5 + dx * spread, 28 + dy * spread - 4 * t
        opacity = 1 - 0.65 * t
        parts.append('<circle cx="%.2f" cy="%.2f" r="%.2f" fill="#e6e6e6" opacity="%.2f"/>' % (cx, cy + 1.2, rr, opacity))
        parts.append('<circle cx="%.2f" cy="%.2f" r="%.2f" fill="#fff" opacity="%.2f"/>' % (cx, cy, rr * 0.9, opacity))
    return "\n".join(parts)


def egg_frame(k):
    angle = 10 * math.sin(2 * math.pi * k / 7)
    egg = ("M17.5,8 C25,8 30,20 30,28.5 C30,36 24.5,40.5 17.5,40.5 "
           "C10.5,40.5 5,36 5,28.5 C5,20 10,8 17.5,8 Z")
    return ('<ellipse cx="17.5" cy="41.5" rx="10" ry="2.2" fill="#000" opacity="0.15"/>\n'
            '<g transform="rotate(%.2f 17.5 40)">\n'
            '<path d="%s" fill="#fff6e0"/>\n'
            '<path d="M5.6,31 C8,37 13,39.5 17.5,39.5 C22,39.5 27,37 29.4,31 C29,37.5 24,40.5 17.5,40.5 '
            'C11,40.5 6,37.5 5.6,31 Z" fill="#f0dfb8"/>\n'
            '<circle cx="13" cy="22" r="2.6" fill="%s"/>\n<circle cx="22" cy="29" r="3.2" fill="%s"/>\n'
            '<circle cx="14.5" cy="33.5" r="1.8" fill="%s"/>\n<circle cx="21.5" cy="17" r="1.6" fill="%s"/>\n'
            '<path d="M11.5,13.5 Q13,10.8 15.5,10" stroke="#fff" stroke-width="2" stroke-linecap="round" fill="none"/>\n'
            '</g>' % (angle, egg, CLONE, BLUE, GREEN, ORANGE))


def loading_frame(k):
    colours = [RED, ORANGE, GREEN, BLUE] * 2
    parts = []
    for i in range(8):
        a = math.radians(-90 + i * 45)
        age = (k - i) % 8  # 0 for the dot that leads this frame
        r = 6.5 - 0.5 * age
        opacity = 1 - age * 0.11
        parts.append('<circle cx="%.2f" cy="%.2f" r="%.2f" fill="%s" opacity="%.2f"/>'
                     % (32 + 21 * math.cos(a), 32 + 21 * math.sin(a), r, colours[i], opacity))
    return "\n".join(parts)


def sheets():
    dot_sheet()
    uniform_sheet("game/humo.svg", 45, 50, 5, humo_frame)
    uniform_sheet("game/spriteEgg.svg", 35, 45, 7, egg_frame)
    uniform_sheet("menu/sprite_loading.svg", 64, 64, 8, loading_frame)


# ---------------------------------------------------------------------------
# Icons shared by the menus and the badges, each drawn in a 38 x 38 box.

def disc_icon(colour, inner):
    # Power-up icons: a white disc ringed in the button's colour, so they read on the coloured rows.
    return ('<circle cx="19" cy="20" r="17.5" fill="#000" opacity="0.12"/>\n'
            '<circle cx="19" cy="19" r="17.5" fill="#fff"/>\n'
            '<circle cx="19" cy="19" r="15.5" fill="none" stroke="%s" stroke-width="2.5"/>\n%s' % (colour, inner))


def atomize_icon():
    dark = shade(ATOMIZE, 0.6)
    orbits = "\n".join('<ellipse cx="19" cy="19" rx="11.5" ry="4.6" fill="none" stroke="%s" stroke-width="2" '
                       'transform="rotate(%d 19 19)"/>' % (dark, a) for a in (0, 60, 120))
    return disc_icon(ATOMIZE, orbits + '\n<circle cx="19" cy="19" r="3.6" fill="%s"/>' % RED)


def mix_icon():
    dark = shade(MIDDLE, 0.62)
    arrows = ('<path d="M8,13 H14 C19,13 19,25 24,25 H28" stroke="%s" stroke-width="3" fill="none" stroke-linecap="round"/>\n'
              '<path d="M8,25 H14 C19,25 19,13 24,13 H28" stroke="%s" stroke-width="3" fill="none" stroke-linecap="round"/>\n'
              '<path d="M26,9 L31,13 L26,17 Z" fill="%s" stroke="%s" stroke-width="1.5" stroke-linejoin="round"/>\n'
              '<path d="M26,21 L31,25 L26,29 Z" fill="%s" stroke="%s" stroke-width="1.5" stroke-linejoin="round"/>'
              % (dark, BLUE, dark, dark, BLUE, BLUE))
    return disc_icon(MIDDLE, arrows)


def check_mark(cx, cy, r, fill=GREEN):
    return ('<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="#fff" stroke-width="%g"/>\n'
            '<path d="M%g,%g L%g,%g L%g,%g" stroke="#fff" stroke-width="%g" fill="none" '
            'stroke-linecap="round" stroke-linejoin="round"/>'
            % (cx, cy, r, fill, r * 0.22, cx - r * 0.45, cy + r * 0.02, cx - r * 0.1, cy + r * 0.38,
               cx + r * 0.48, cy - r * 0.35, r * 0.3))


def desactive_icon():
    return disc_icon(MIDDLE, bomb(18, 21, 9.5, lit=False) + "\n" + check_mark(26.5, 26.5, 6))


def clone_icon():
    return disc_icon(CLONE, mr_hat(14, 22, 15, ORANGE, "orange") + "\n" + mr_hat(24.5, 24, 15, BLUE, "blue")
                     + '\n<path d="M11,9 Q19,4 25,10" stroke="%s" stroke-width="2" fill="none" stroke-linecap="round"/>'
                       '\n<path d="M25.5,6.5 L26,11 L21.5,11" stroke="%s" stroke-width="2" fill="none" '
                       'stroke-linecap="round" stroke-linejoin="round"/>' % (shade(CLONE, 0.7), shade(CLONE, 0.7)))


def stopwatch_icon():
    return ('<rect x="16" y="2.5" width="6" height="4" rx="1.5" fill="%s"/>\n'
            '<rect x="28" y="6" width="4" height="5" rx="1.5" fill="%s" transform="rotate(45 30 8.5)"/>\n'
            '<circle cx="19" cy="22" r="14" fill="#fff" stroke="%s" stroke-width="3"/>\n'
            '<path d="M19,22 L19,12.5" stroke="%s" stroke-width="2.6" stroke-linecap="round"/>\n'
            '<path d="M19,22 L25,25" stroke="%s" stroke-width="2.6" stroke-linecap="round"/>\n'
            '<path d="M19,22 L19,8.5 A13.5,13.5 0 0 1 31.3,16.5 Z" fill="%s" opacity="0.35"/>\n'
            '<circle cx="19" cy="22" r="2.2" fill="%s"/>' % (INK, INK, INK, RED, INK, RED, INK))


def tap_icon():
    return ('<path d="M9,12 A10,10 0 0 1 29,12" stroke="%s" stroke-width="2.2" fill="none" stroke-linecap="round" opacity="0.6"/>\n'
            '<path d="M13,12 A6,6 0 0 1 25,12" stroke="%s" stroke-width="2.2" fill="none" stroke-linecap="round"/>\n'
            '<path d="M16,13.5 C16,10.5 22,10.5 22,13.5 V21 C25,20 29,21 29,24.5 V30 C29,33.5 26.5,36 23,36 H18.5 '
            'C15.5,36 14,34.5 12.5,32.5 L8.5,26.5 C7.5,25 9.5,22.5 11.5,24 L16,27 Z" fill="#fff" stroke="%s" '
            'stroke-width="2.4" stroke-linejoin="round"/>\n'
            '<path d="M22,22 V27 M25.5,22.5 V27" stroke="%s" stroke-width="1.6" stroke-linecap="round"/>'
            % (BLUE, BLUE, INK, INK))


def trophy(cx, cy, size, colour=GOLD):
    s = size / 26.0
    dark = shade(colour, 0.75)
    return ('<g transform="translate(%g,%g) scale(%g) translate(-12.5,-13)">\n'
            '<path d="M6,4 C0,4 0,13 7.5,13.5 M19,4 C25,4 25,13 17.5,13.5" stroke="%s" stroke-width="2.4" fill="none"/>\n'
            '<path d="M5.5,2 H19.5 V8 C19.5,13 16,16 12.5,16 C9,16 5.5,13 5.5,8 Z" fill="%s"/>\n'
            '<rect x="11" y="15.5" width="3" height="4.5" fill="%s"/>\n'
            '<rect x="7" y="19.5" width="11" height="5" rx="1.5" fill="%s"/>\n'
            '<path d="M8.5,4.5 V8.5 C8.5,10.5 9.5,12 10.5,12.5" stroke="#fff" stroke-width="1.6" fill="none" '
            'stroke-linecap="round" opacity="0.5"/>\n</g>' % (cx, cy, s, dark, colour, dark, INK))


def podium(cx, cy, size):
    s = size / 38.0
    return ('<g transform="translate(%g,%g) scale(%g) translate(-19,-20)">\n'
            '%s\n'
            '<rect x="1.5" y="22" width="12" height="16" rx="2" fill="%s"/>\n'
            '<rect x="13" y="15" width="12" height="23" rx="2" fill="%s"/>\n'
            '<rect x="24.5" y="26" width="12" height="12" rx="2" fill="%s"/>\n'
            '%s %s %s\n</g>' % (cx, cy, s, star(19, 7.5, 6, GOLD), SILVER, GOLD, BRONZE,
                               text(7.5, 33, 9, "2", "#fff"), text(19, 29, 10, "1", "#fff"),
                               text(30.5, 35.5, 8, "3", "#fff")))


def gift_box(cx, cy, size, body=CLONE, ribbon=YELLOW, lid=None, open_lid=False):
    """A gift box about `size` wide; open_lid lifts the lid off."""
    s = size / 41.0
    lid = lid or shade(body, 0.85)
    lid_move = ' transform="translate(-4,-9) rotate(-18 6 14)"' if open_lid else ""
    inside = '<rect x="5" y="15.5" width="31" height="4" fill="%s"/>' % shade(body, 0.55) if open_lid else ""
    return ('<g transform="translate(%g,%g) scale(%g) translate(-20.5,-19.5)">\n'
            '%s\n<rect x="5" y="16" width="31" height="21" rx="2.5" fill="%s"/>\n'
            '<rect x="17.5" y="16" width="6" height="21" fill="%s"/>\n'
            '<g%s>\n<path d="M20.5,10 C14,1 6,4 11,9 C13,10.5 17,10.5 20.5,10 C24,10.5 28,10.5 30,9 C35,4 27,1 20.5,10 Z" '
            'fill="none" stroke="%s" stroke-width="2.6" stroke-linejoin="round"/>\n'
            '<rect x="2.5" y="9.5" width="36" height="8" rx="2.5" fill="%s"/>\n'
            '<rect x="17" y="9.5" width="7" height="8" fill="%s"/>\n</g>\n</g>'
            % (cx, cy, s, inside, body, ribbon, lid_move, ribbon, lid, ribbon))


def share_icon(cx, cy, size, colour=INK):
    s = size / 17.0
    return ('<g transform="translate(%g,%g) scale(%g) translate(-8.5,-8.5)">\n'
            '<path d="M5.5,8.5 L11.5,4.5 M5.5,8.5 L11.5,12.5" stroke="%s" stroke-width="1.6"/>\n'
            '<circle cx="4.2" cy="8.5" r="2.6" fill="%s"/>\n<circle cx="12.5" cy="3.8" r="2.6" fill="%s"/>\n'
            '<circle cx="12.5" cy="13.2" r="2.6" fill="%s"/>\n</g>' % (cx, cy, s, colour, colour, colour, colour))


def app_icon(size, corner=0.22):
    """The game's icon: a red top-hat piece on a sunny square."""
    return ('<rect x="0" y="0" width="%g" height="%g" rx="%g" fill="%s"/>\n'
            '<circle cx="%g" cy="%g" r="%g" fill="#fff" opacity="0.35"/>\n%s'
            % (size, size, size * corner, YELLOW, size * 0.5, size * 0.56, size * 0.42,
               mr_hat(size * 0.5, size * 0.64, size * 0.58, RED, "red")))


def big_top_hat(w, h):
    # The main menu's hat, drawn in a 152 x 119 box: Mr Hat's own top hat, a little tilted.
    return ('<g transform="rotate(-6 76 70)">\n'
            '<ellipse cx="76" cy="104" rx="64" ry="9" fill="#000" opacity="0.12"/>\n'
            '<path d="M40,14 C40,8 44,6 50,6 H102 C108,6 112,8 112,14 L108,86 H44 Z" fill="%s"/>\n'
            '<path d="M42.6,62 H109.4 L108.6,80 H43.4 Z" fill="%s"/>\n'
            '<rect x="86" y="62" width="7" height="18" fill="%s"/>\n'
            '<path d="M8,88 C8,80 20,79 40,80 H112 C132,79 144,80 144,88 C144,98 122,101 76,101 C30,101 8,98 8,88 Z" fill="%s"/>\n'
            '<path d="M52,14 V54" stroke="#fff" stroke-width="6" stroke-linecap="round" opacity="0.18"/>\n'
            '<path d="M20,89 C30,86 50,86 60,86" stroke="#fff" stroke-width="3" stroke-linecap="round" opacity="0.18"/>\n'
            '</g>' % (INK, RED, shade(RED, 0.75), shade(INK, 0.85)))


def moustache(w, h):
    return ('<path d="M37,6 C30,0 19,1 13,7 C10,10 6,11 3,9 C2,14 7,19 15,18 C24,17.5 31,13 37,10.5 '
            'C43,13 50,17.5 59,18 C67,19 72,14 71,9 C68,11 64,10 61,7 C55,1 44,0 37,6 Z" fill="%s"/>\n'
            '<path d="M18,8.5 C24,6 30,6.5 34,8.5" stroke="#fff" stroke-width="1.6" fill="none" '
            'stroke-linecap="round" opacity="0.25"/>' % INK)


def small_hat(kind, colour, w, h):
    # A catalogue hat: the piece hat of that outline in another colour, fitted to w x h.
    box = {"red": (2, 1.5, 31, 24.5), "blue": (1.5, 8.5, 32, 18.5), "green": (2, 1.5, 31, 24.5),
           "orange": (2.5, 1.5, 30, 24.5)}[kind]
    return ('<svg x="0" y="0" width="%g" height="%g" viewBox="%g %g %g %g" preserveAspectRatio="xMidYMid meet">\n%s\n</svg>'
            % (w, h, box[0], box[1], box[2], box[3], hat(kind, colour)))


def cloud(w, h):
    return ('<g fill="#dfeaf5">\n<circle cx="36" cy="62" r="26"/><circle cx="66" cy="44" r="32"/>'
            '<circle cx="95" cy="60" r="26"/><rect x="14" y="56" width="100" height="33" rx="16.5"/>\n</g>\n'
            '<g fill="#fff">\n<circle cx="36" cy="58" r="24"/><circle cx="66" cy="40" r="30"/>'
            '<circle cx="95" cy="56" r="24"/><rect x="14" y="52" width="100" height="32" rx="16"/>\n</g>')


def background(w, h):
    defs = ('<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#7fc8f8"/><stop offset="1" stop-color="#e3f4ff"/></linearGradient>')
    body = ['<rect width="%d" height="%d" fill="url(#sky)"/>' % (w, h)]
    for x, y, r, c in [(60, 90, 40, "#fff"), (300, 160, 60, "#fff"), (110, 330, 30, "#fff"), (280, 420, 45, "#fff")]:
        body.append('<circle cx="%d" cy="%d" r="%d" fill="%s" opacity="0.12"/>' % (x, y, r, c))
    body.append('<path d="M0,480 C80,450 150,470 210,490 C270,508 320,470 360,462 V570 H0 Z" fill="%s"/>' % shade(GREEN, 1.25))
    body.append('<path d="M0,520 C90,500 170,515 240,530 C290,540 330,525 360,518 V570 H0 Z" fill="%s"/>' % GREEN)
    return body, defs


def studio_logo(w, h):
    # Four rounded tiles in the piece colours, the top one wearing a hat.
    tiles = []
    for (x, y, c) in [(30, 44, GREEN), (52, 44, ORANGE), (30, 66, BLUE), (52, 66, RED)]:
        tiles.append('<rect x="%d" y="%d" width="19" height="19" rx="5" fill="%s"/>' % (x, y, c))
    return ('<ellipse cx="50" cy="84" rx="30" ry="3" fill="#000" opacity="0.12"/>\n%s\n'
            '<g transform="translate(25,6) scale(1.45)">%s</g>\n'
            '<circle cx="40" cy="53" r="1.8" fill="%s"/><circle cx="62" cy="53" r="1.8" fill="%s"/>'
            % ("\n".join(tiles), hat("red", INK), INK, INK))


def crown(w, h):
    return ('<path d="M5,32 L3,10 L15,20 L25,4 L35,20 L47,10 L45,32 Z" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>\n'
            '<rect x="5" y="29" width="40" height="6" rx="2" fill="%s"/>\n'
            '<circle cx="25" cy="4.5" r="3" fill="%s"/><circle cx="3.5" cy="10" r="2.6" fill="%s"/>'
            '<circle cx="46.5" cy="10" r="2.6" fill="%s"/>\n<circle cx="25" cy="23" r="3" fill="%s"/>'
            '<circle cx="14" cy="25" r="2" fill="%s"/><circle cx="36" cy="25" r="2" fill="%s"/>'
            % (GOLD, GOLD, shade(GOLD, 0.8), RED, BLUE, GREEN, RED, BLUE, GREEN))


def laurel(w, h):
    # Two branches of leaves curving up round a star, 47 x 36; t runs from the bottom (0) to the top (180).
    cx, cy, r = 23.5, 19, 14
    leaves = []
    for side in (-1, 1):
        for k, t in enumerate(range(40, 170, 30)):
            x = cx + side * r * math.sin(math.radians(t))
            y = cy + r * math.cos(math.radians(t))
            leaves.append('<ellipse cx="%.2f" cy="%.2f" rx="2.8" ry="5.6" fill="%s" transform="rotate(%.1f %.2f %.2f)"/>'
                          % (x, y, GREEN if k % 2 else shade(GREEN, 0.8), -side * (t - 90), x, y))
    return ('<path d="M17,33 A14,14 0 0 1 12,9 M30,33 A14,14 0 0 0 35,9" stroke="%s" stroke-width="2" fill="none" '
            'stroke-linecap="round"/>\n%s\n%s' % (shade(GREEN, 0.6), "\n".join(leaves), star(23.5, 19, 7, GOLD)))


def medal(w, h, colour=GOLD):
    return ('<path d="M9,1 H15 L19,14 H13 Z" fill="%s"/><path d="M24,1 H18 L14,14 H20 Z" fill="%s"/>\n'
            '<circle cx="16.5" cy="25" r="11.5" fill="%s"/>\n<circle cx="16.5" cy="25" r="8" fill="none" '
            'stroke="%s" stroke-width="1.6"/>\n%s' % (BLUE, RED, colour, shade(colour, 0.78), star(16.5, 25, 4.6, "#fff")))


def rosette(w, h):
    petals = "\n".join('<circle cx="%.2f" cy="%.2f" r="4.2" fill="%s"/>'
                       % (16 + 10.5 * math.cos(math.radians(a)), 15 + 10.5 * math.sin(math.radians(a)), shade(RED, 1.15))
                       for a in range(0, 360, 30))
    return ('<path d="M9,22 L4,42 L10,38 L13,43 L16,24 Z" fill="%s"/><path d="M23,22 L28,42 L22,38 L19,43 L16,24 Z" fill="%s"/>\n'
            '%s\n<circle cx="16" cy="15" r="10" fill="%s"/>\n<circle cx="16" cy="15" r="6.5" fill="%s"/>\n%s'
            % (RED, shade(RED, 0.8), petals, RED, "#fff", star(16, 15, 4.2, GOLD)))


def menu():
    W = write
    W("menu/btn_time.svg", svg(30, 8, '<rect x="0.5" y="0.5" width="29" height="7" rx="3.5" fill="%s"/>\n'
                                       '<rect x="0.5" y="0.5" width="18" height="7" rx="3.5" fill="%s"/>\n'
                                       '<rect x="3" y="3" width="9" height="2" rx="1" fill="#fff" opacity="0.5"/>'
                                       % (shade(RED, 1.6), RED)))
    W("menu/btn_move.svg", svg(25, 19, '<path d="M4,3 L12,9.5 L4,16 M13,3 L21,9.5 L13,16" stroke="%s" stroke-width="3.5" '
                                        'fill="none" stroke-linecap="round" stroke-linejoin="round"/>' % BLUE))
    W("menu/bg_btn.svg", svg(42, 42, '<circle cx="21" cy="22" r="19.5" fill="#000" opacity="0.12"/>\n'
                                      '<circle cx="21" cy="21" r="19.5" fill="#fff"/>'))
    W("menu/sombrero.svg", svg(152, 119, big_top_hat(152, 119)))
    W("menu/bigote.svg", svg(74, 20, moustache(74, 20)))
    W("menu/exit.svg", svg(34, 35, '<path d="M26,17.5 H9.5" stroke="%s" stroke-width="4.5" stroke-linecap="round"/>\n'
                                   '<path d="M16.5,9.5 L8.5,17.5 L16.5,25.5" stroke="%s" stroke-width="4.5" fill="none" '
                                   'stroke-linecap="round" stroke-linejoin="round"/>' % (INK, INK)))
    W("menu/plus.svg", svg(22, 20, '<path d="M17,5.5 L21.5,10 L17,14.5 Z" fill="%s" stroke="%s" stroke-width="1" stroke-linejoin="round"/>\n'
                                   '<circle cx="10" cy="10" r="8.5" fill="%s"/>\n'
                                   '<path d="M10,6 V14 M6,10 H14" stroke="#fff" stroke-width="2.6" stroke-linecap="round"/>'
                                   % (INK, INK, INK)))
    W("menu/logros.svg", svg(25, 26, trophy(12.5, 13, 26)))
    W("menu/semicirculo_up.svg", svg(150, 91, '<path d="M0.5,90.5 V75 A74.5,74.5 0 0 1 149.5,75 V90.5 Z" fill="#fff"/>'))
    W("menu/semicirculo_down.svg", svg(148, 60, '<path d="M0.5,0.5 H147.5 A73.5,59.5 0 0 1 0.5,0.5 Z" fill="#fff"/>'))
    W("menu/box.svg", svg(41, 39, gift_box(20.5, 19.5, 41)))
    W("menu/bg_mas.svg", svg(200, 44, '<rect x="1.5" y="1.5" width="197" height="41" rx="20.5" fill="none" '
                                      'stroke="#fff" stroke-width="3"/>\n'
                                      '<circle cx="22" cy="22" r="11" fill="#fff"/>\n'
                                      '<path d="M22,16.5 V27.5 M16.5,22 H27.5" stroke="%s" stroke-width="3" '
                                      'stroke-linecap="round"/>' % INK))
    W("menu/bg_rounded.svg", svg(200, 44, '<rect x="0" y="0" width="200" height="44" rx="22" fill="#fff"/>'))
    W("menu/barra.svg", svg(241, 12, '<rect x="0.5" y="0.5" width="240" height="11" rx="5.5" fill="#fff"/>\n'
                                     '<rect x="3" y="4.5" width="235" height="3" rx="1.5" fill="#000" opacity="0.1"/>'))
    W("menu/atomize.svg", svg(38, 38, atomize_icon()))
    W("menu/mix.svg", svg(38, 38, mix_icon()))
    W("menu/clone.svg", svg(38, 38, clone_icon()))
    W("menu/desactive.svg", svg(38, 38, desactive_icon()))
    W("menu/sombrero_verde.svg", svg(33, 21, small_hat("green", GREEN, 33, 21)))
    W("menu/sombrero_verde_2.svg", svg(33, 21, small_hat("blue", GREEN, 33, 21)))
    W("menu/sombrero_azul.svg", svg(29, 22, small_hat("blue", BLUE, 29, 22)))
    W("menu/sombrero_gris.svg", svg(37, 22, small_hat("red", "#8e8e96", 37, 22)))
    W("menu/sombrero_rosa.svg", svg(33, 23, small_hat("orange", "#ff7eb6", 33, 23)))
    W("menu/sombrero_amarillo.svg", svg(37, 22, small_hat("red", YELLOW, 37, 22)))
    W("menu/upgrate.svg", svg(57, 39, '<rect x="0.5" y="0.5" width="56" height="38" rx="12" fill="#fff"/>\n'
                                      '<rect x="8" y="24" width="7" height="8" rx="2" fill="%s"/>'
                                      '<rect x="17" y="18" width="7" height="14" rx="2" fill="%s"/>'
                                      '<rect x="26" y="12" width="7" height="20" rx="2" fill="%s"/>\n'
                                      '<path d="M44,31 V9 M37,16 L44,8 L51,16" stroke="%s" stroke-width="4.5" fill="none" '
                                      'stroke-linecap="round" stroke-linejoin="round"/>'
                                      % (shade(GREEN, 1.4), shade(GREEN, 1.2), GREEN, shade(GREEN, 0.7))))
    W("menu/btn_move_2.svg", svg(38, 38, tap_icon()))
    W("menu/btn_time_2.svg", svg(38, 38, stopwatch_icon()))
    body, defs = background(360, 570)
    W("menu/bg.svg", svg(360, 570, "\n".join(body), defs))
    W("menu/cloud.svg", svg(128, 95, cloud(128, 95)))
    W("menu/podio.svg", svg(38, 40, podium(19, 20, 38)))
    W("menu/circulo_up.svg", svg(237, 118, '<path d="M0.5,117.5 A118,117 0 0 1 236.5,117.5 Z" fill="#fff"/>'))
    W("menu/circulo_down.svg", svg(237, 118, '<path d="M0.5,0.5 H236.5 A118,117 0 0 1 0.5,0.5 Z" fill="#fff"/>'))
    W("game/pause.svg", svg(30, 30, '<circle cx="15" cy="15" r="14" fill="%s"/>\n'
                                    '<rect x="10" y="8.5" width="3.6" height="13" rx="1.8" fill="#fff"/>'
                                    '<rect x="16.4" y="8.5" width="3.6" height="13" rx="1.8" fill="#fff"/>' % INK))
    W("menu/icon_share.svg", svg(17, 17, app_icon(17)))
    # The store badge's words are the language's, written over it by the share image.
    W("menu/store_share.svg", svg(86, 14, '<rect x="0" y="0" width="86" height="14" rx="7" fill="%s"/>\n'
                                          '<path d="M8,3.5 V9 M5.5,7 L8,9.8 L10.5,7 M5,11 H11" stroke="#fff" stroke-width="1.3" '
                                          'fill="none" stroke-linecap="round" stroke-linejoin="round"/>' % INK))
    W("menu/feedbackicon.svg", svg(120, 120, app_icon(120, corner=0)))
    # The window's icon; the desktop's icon theme sizes are rendered from ../icons/quobs.svg.
    W("menu/app_icon.svg", svg(64, 64, app_icon(64)))
    W("../icons/quobs.svg", svg(64, 64, app_icon(64)))
    W("menu/studio_logo.svg", svg(100, 87, studio_logo(100, 87)))
    W("logros/box_logro.svg", svg(240, 59, '<rect x="1" y="2" width="238" height="56" rx="16" fill="#000" opacity="0.1"/>\n'
                                           '<rect x="1" y="1" width="238" height="55" rx="16" fill="#fff"/>\n'
                                           '<circle cx="30" cy="28.5" r="21" fill="#f1f1f3"/>'))
    W("logros/corona.svg", svg(50, 38, crown(50, 38)))
    W("logros/laurel.svg", svg(47, 36, laurel(47, 36)))
    W("logros/medalla.svg", svg(33, 38, medal(33, 38)))
    W("logros/lazo.svg", svg(32, 44, rosette(32, 44)))
    W("logros/estrella.svg", svg(32, 34, star(16, 18, 14.5, GOLD, 0.48) + "\n" + star(16, 18, 7, shade(GOLD, 1.4), 0.48)))


# ---------------------------------------------------------------------------
# Achievement badges, 250 x 250: a ringed medallion in the colour of what the
# achievement is for, one pictogram that says it, and either the tier (stars on
# a ribbon, for the five-step families whose thresholds the language files
# carry) or the fixed number the rule asks for in a bubble.

def place(icon, cx, cy, size, box=38):
    s = size / float(box)
    return '<g transform="translate(%g,%g) scale(%g)">\n%s\n</g>' % (cx - box * s / 2, cy - box * s / 2, s, icon)


def ribbon(count, colour):
    dark = shade(colour, 0.7)
    stars = "\n".join(star(125 + (k - (count - 1) / 2.0) * 25, 196, 10, GOLD, 0.45) for k in range(count))
    return ('<path d="M34,184 L52,182 L52,212 L34,214 L42,199 Z" fill="%s"/>\n'
            '<path d="M216,184 L198,182 L198,212 L216,214 L208,199 Z" fill="%s"/>\n'
            '<path d="M48,180 Q125,172 202,180 L202,210 Q125,202 48,210 Z" fill="%s"/>\n%s'
            % (dark, dark, colour, stars))


def bubble(number):
    size = 30 if len(number) < 3 else 23
    return ('<circle cx="190" cy="190" r="33" fill="%s" stroke="#fff" stroke-width="5"/>\n%s'
            % (INK, text(190, 190 + size * 0.36, size, number, "#fff")))


def medallion(colour, picture, extra=""):
    return ('<circle cx="125" cy="131" r="112" fill="#000" opacity="0.14"/>\n'
            '<circle cx="125" cy="125" r="112" fill="%s"/>\n'
            '<circle cx="125" cy="125" r="97" fill="#fff"/>\n'
            '<circle cx="125" cy="125" r="90" fill="%s"/>\n'
            '<path d="M48,92 A84,84 0 0 1 168,50" stroke="#fff" stroke-width="8" fill="none" stroke-linecap="round" opacity="0.6"/>\n'
            '%s\n%s' % (colour, shade(colour, 1.82), picture, extra))


def board_picture():
    # A 3 x 3 corner of the board, wearing the red top hat.
    colours = [GREEN, ORANGE, BLUE, RED, BLUE, GREEN, ORANGE, RED, GREEN]
    dots = []
    for k, c in enumerate(colours):
        x, y = 91 + (k % 3) * 34, 92 + (k // 3) * 34
        dots.append('<circle cx="%d" cy="%d" r="13.5" fill="%s"/>' % (x, y, c))
    return ('<rect x="70" y="71" width="110" height="110" rx="18" fill="%s"/>\n%s\n'
            '<g transform="translate(125,60) scale(1.6) translate(-17.5,-17.5)">%s</g>'
            % (INK, "\n".join(dots), hat("red")))


def coin(cx, cy, rx=34, ry=10, colour=GOLD):
    return ('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/>\n<rect x="%g" y="%g" width="%g" height="9" fill="%s"/>\n'
            '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/>\n<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="none" '
            'stroke="%s" stroke-width="2.5"/>'
            % (cx, cy + 9, rx, ry, shade(colour, 0.7), cx - rx, cy, 2 * rx, shade(colour, 0.7),
               cx, cy, rx, ry, colour, cx, cy, rx * 0.72, ry * 0.65, shade(colour, 0.82)))


def coins_picture(tier):
    parts = []
    base = 150
    for k in range(tier):
        parts.append(coin(125, base - k * 16))
    top = base - (tier - 1) * 16
    parts.append(text(125, top + 5, 13, "Q", shade(GOLD, 0.6), extra='transform="scale(1,0.6)" '
                      'transform-origin="125 %d"' % top))
    # A falling coin says the quobs were spent.
    parts.append('<g transform="rotate(-20 80 70)">%s</g>' % coin(80, 62, 18, 6))
    parts.append('<path d="M176,58 V92 M165,82 L176,94 L187,82" stroke="%s" stroke-width="7" fill="none" '
                 'stroke-linecap="round" stroke-linejoin="round"/>' % RED)
    return "\n".join(parts)


def upgrade_picture():
    return ('<rect x="62" y="122" width="26" height="38" rx="6" fill="%s"/>\n'
            '<rect x="96" y="100" width="26" height="60" rx="6" fill="%s"/>\n'
            '<rect x="130" y="78" width="26" height="82" rx="6" fill="%s"/>\n'
            '<path d="M178,150 V58 M158,80 L178,56 L198,80" stroke="%s" stroke-width="14" fill="none" '
            'stroke-linecap="round" stroke-linejoin="round"/>'
            % (shade(ORANGE, 1.45), shade(ORANGE, 1.2), ORANGE, shade(GREEN, 0.75)))


def grid_picture(lit, colour):
    # The 6 x 6 board with the removed group lit: its size is what the achievement asks.
    order = [(i, j) for j in range(6) for i in range(6)]
    # Grow the group from the bottom-left corner in a compact blob.
    order.sort(key=lambda c: (max(c[0], 5 - c[1]), c[0] + (5 - c[1])))
    lit_cells = set(order[:lit])
    cells = []
    for i, j in order:
        x, y = 70 + i * 19, 58 + j * 19
        fill = colour if (i, j) in lit_cells else "#d4d4da"
        cells.append('<circle cx="%d" cy="%d" r="7.8" fill="%s"/>' % (x + 8, y + 8, fill))
    return '<rect x="62" y="50" width="130" height="130" rx="18" fill="#fff"/>\n' + "\n".join(cells)


def combo_picture():
    pieces = [mr_hat(98 + dx, 100 + dy, 46, RED, "red") for dy in (0, 50) for dx in (0, 54)]
    sparks = "\n".join(star(x, y, r, GOLD) for x, y, r in [(62, 62, 10), (188, 72, 12), (180, 150, 8)])
    return sparks + "\n" + "\n".join(pieces)


def no_powerups_picture():
    icons = place(atomize_icon(), 90, 92, 56) + place(mix_icon(), 160, 92, 56) + place(clone_icon(), 125, 150, 56)
    return (icons + '\n<circle cx="125" cy="115" r="66" fill="none" stroke="%s" stroke-width="12"/>\n'
            '<path d="M78,68 L172,162" stroke="%s" stroke-width="12" stroke-linecap="round"/>' % (RED, RED))


def blast_picture():
    burst = star(150, 80, 52, ORANGE, 0.55) + "\n" + star(150, 80, 32, YELLOW, 0.55)
    return burst + "\n" + bomb(124, 128, 48, lit=False) + "\n" + place(tap_icon(), 74, 160, 64)


def defused_picture():
    drops = "\n".join('<path d="M%g,%g C%g,%g %g,%g %g,%g A11,11 0 0 0 %g,%g C%g,%g %g,%g %g,%g Z" fill="%s" opacity="0.85"/>'
                      % (x, y, x - 4, y + 8, x - 11, y + 14, x - 11, y + 20, x + 11, y + 20,
                         x + 11, y + 14, x + 4, y + 8, x, y, BLUE)
                      for x, y in [(70, 58), (182, 52)])
    return drops + "\n" + bomb(118, 128, 52, lit=False) + "\n" + check_mark(160, 160, 26)


def info_picture():
    return ('<circle cx="125" cy="118" r="64" fill="%s"/>\n<circle cx="125" cy="84" r="11" fill="#fff"/>\n'
            '<rect x="114" y="104" width="22" height="58" rx="8" fill="#fff"/>\n'
            '<rect x="104" y="150" width="42" height="12" rx="6" fill="#fff"/>' % ATOMIZE)


def share_badge(picture):
    return (picture + '\n<circle cx="176" cy="168" r="30" fill="%s" stroke="#fff" stroke-width="5"/>\n%s'
            % (BLUE, share_icon(176, 168, 34, "#fff")))


def tier_box(tier):
    bodies = [shade(BRONZE, 0.85), "#9aa6b2", GOLD, BLUE, RED]
    ribbons = [YELLOW, "#ffffff", RED, YELLOW, GOLD]
    box = gift_box(125, 122, 130, bodies[tier - 1], ribbons[tier - 1])
    glow = ""
    if tier >= 3:
        glow = "\n".join(star(x, y, r, "#fff") for x, y, r in [(56, 70, 9), (196, 64, 11), (200, 150, 7)][:tier - 2])
    crown_top = ('<g transform="translate(100,16) scale(1)">%s</g>' % crown(50, 38)) if tier == 5 else ""
    return glow + "\n" + box + "\n" + crown_top


def badge_pictures():
    """Badge number -> (ring colour, picture, extra): one entry per achievement, 1 to 45."""
    badges = {}
    for tier in range(1, 6):
        badges[tier] = (BLUE, board_picture(), ribbon(tier, shade(BLUE, 1.1)))
        badges[5 + tier] = (GOLD, trophy(125, 112, 120), ribbon(tier, ORANGE))
        badges[10 + tier] = (GREEN, coins_picture(tier), ribbon(tier, shade(GREEN, 0.85)))
        badges[15 + tier] = (ORANGE, upgrade_picture(), ribbon(tier, shade(ORANGE, 0.9)))
        badges[40 + tier] = ([BRONZE, "#9aa6b2", GOLD, BLUE, RED][tier - 1], tier_box(tier),
                             ribbon(tier, [BRONZE, "#8593a0", ORANGE, shade(BLUE, 0.8), shade(RED, 0.85)][tier - 1]))
    badges[21] = (MIDDLE, place(atomize_icon(), 88, 92, 70) + place(mix_icon(), 162, 92, 70)
                  + place(clone_icon(), 125, 156, 70), "")
    badges[22] = (ATOMIZE, place(atomize_icon(), 125, 120, 136), "")
    badges[23] = (MIDDLE, place(mix_icon(), 125, 120, 136), "")
    badges[24] = (shade(MIDDLE, 0.85), place(desactive_icon(), 125, 120, 136), "")
    badges[25] = (CLONE, place(clone_icon(), 125, 120, 136), "")
    badges[26] = (BLUE, share_badge(podium(118, 112, 118)), "")
    badges[27] = (BLUE, share_badge(medal(33, 38).join(['<g transform="translate(72,46) scale(3.2)">', '</g>'])), "")
    badges[28] = (ATOMIZE, info_picture(), "")
    badges[29] = (RED, combo_picture(), bubble("10"))
    badges[30] = (GOLD, upgrade_picture(), bubble("16"))
    for n, (size, colour) in zip((31, 32, 33, 34), ((10, GREEN), (15, ORANGE), (30, BLUE), (36, RED))):
        badges[n] = (colour, grid_picture(size, colour), bubble(str(size)))
    badges[35] = ("#9aa6b2", no_powerups_picture(), bubble("400"))
    badges[36] = (RED, blast_picture(), bubble("10"))
    badges[37] = (CLONE, gift_box(125, 132, 130, CLONE, YELLOW, open_lid=True)
                  + "\n".join(star(x, y, r, GOLD) for x, y, r in [(100, 66, 12), (140, 48, 9), (160, 76, 14)]), "")
    badges[38] = (GREEN, defused_picture(), bubble("15"))
    badges[39] = (BLUE, defused_picture(), bubble("20"))
    badges[40] = (GOLD, no_powerups_picture(), bubble("500"))
    return badges


def logros():
    for number, (colour, picture, extra) in sorted(badge_pictures().items()):
        write("logros/logro_%d.svg" % number, svg(250, 250, medallion(colour, picture, extra)))


def main():
    sheets()
    menu()
    logros()


if __name__ == "__main__":
    sys.exit(main())
