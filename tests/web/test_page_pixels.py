"""The canvas as the player sees it: in every viewport (phones, a small phone, tablets, a turned
phone, a desktop window, phones and a zoomed window whose ratio is not a whole number) the page shows the game's pixels one to one, at whole device pixels,
centred in the largest box of the game's shape, so the art is as sharp as the game drew it and a
touch lands where the driver's fitted content area says.

Each case compares the browser's screenshot of the canvas's box with the canvas's own pixels: a
canvas stretched or placed between device pixels is resampled by the browser and differs."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from browser_driver import CONTENT, Game  # noqa: E402

# CSS width, height, device pixels per CSS pixel.
VIEWPORTS = [
    (390, 844, 3),    # a phone
    (360, 640, 2),    # a small phone
    (810, 1080, 2),   # a tablet
    (1024, 1366, 2),  # a large tablet
    (844, 390, 3),    # a phone turned
    (1280, 800, 1),   # a desktop window
    (412, 915, 2.625),  # phones whose ratio is not a whole number
    (393, 873, 2.75),
    (1280, 800, 1.25),  # a desktop window zoomed
]

# The canvas's box in device pixels, its own size, and how many of the shown pixels differ from
# the canvas's own (computed in the page from the screenshot).
LAYOUT = """(() => {
  const c = document.getElementById('canvas'), r = c.getBoundingClientRect(), d = devicePixelRatio;
  return {left: r.left * d, top: r.top * d, width: r.width * d, height: r.height * d,
          pixelsW: c.width, pixelsH: c.height, viewW: innerWidth * d, viewH: innerHeight * d};
})()"""
DIFFERING = """(shot, left, top) => new Promise(done => {
  const canvas = document.getElementById('canvas');
  const own = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const image = new Image();
  image.onload = () => {
    const c = document.createElement('canvas'); c.width = canvas.width; c.height = canvas.height;
    const g = c.getContext('2d'); g.drawImage(image, -left, -top);
    const shown = g.getImageData(0, 0, c.width, c.height).data;
    let differing = 0;
    for (let i = 0; i < own.length; i += 4)
      if (Math.abs(own[i] - shown[i]) + Math.abs(own[i + 1] - shown[i + 1]) + Math.abs(own[i + 2] - shown[i + 2]) > 6) differing++;
    done(differing);
  };
  image.src = 'data:image/png;base64,' + shot;
})"""


def whole_step(ratio):
    """The fewest device pixels that are a whole number of CSS pixels too, the grid the box is
    laid out on (the ratio itself where it is a whole number)."""
    for css in range(1, 33):
        if abs(css * ratio - round(css * ratio)) < 1e-6:
            return round(css * ratio)
    return 1


class CanvasPixelsTest(unittest.TestCase):
    def test_the_canvas_shows_its_pixels_one_to_one_in_every_viewport(self):
        with Game() as game:
            game.step(3000)
            for width, height, scale in VIEWPORTS:
                with self.subTest(viewport=(width, height, scale)):
                    game.browser.call("Emulation.setDeviceMetricsOverride",
                                      {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": True})
                    game.step(100)
                    box = game.browser.evaluate(LAYOUT)
                    shot = game.browser.call("Page.captureScreenshot", {"format": "png"})["data"]
                    differing = game.browser.call("Runtime.evaluate", {
                        "expression": f"({DIFFERING})({shot!r}, {round(box['left'])}, {round(box['top'])})",
                        "awaitPromise": True, "returnByValue": True})
                    self.assertEqual(differing["result"]["value"], 0, "shown pixels that are not the canvas's")
                    for edge in ("left", "top", "width", "height"):
                        self.assertAlmostEqual(box[edge], round(box[edge]), delta=1e-3, msg=f"{edge}: {box}")
                    self.assertEqual((round(box["width"]), round(box["height"])), (box["pixelsW"], box["pixelsH"]), box)
                    # The largest box of the game's shape, centred, within a step of the grid it is
                    # laid out on.
                    step = whole_step(scale)
                    self.assertLess(min(box["viewW"] - box["width"], box["viewH"] - box["height"]), step, box)
                    self.assertAlmostEqual(box["height"] / box["width"], CONTENT[1] / CONTENT[0],
                                           delta=max(0.01, 2 * step / box["width"]))
                    self.assertLessEqual(abs(2 * box["left"] + box["width"] - box["viewW"]), 2 * step, box)
                    self.assertLessEqual(abs(2 * box["top"] + box["height"] - box["viewH"]), 2 * step, box)


if __name__ == "__main__":
    unittest.main()
