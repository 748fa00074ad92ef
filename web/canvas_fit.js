// Lays the canvas out for the canvas backend, which calls it before it reads the canvas's size:
// the largest box of the game's portrait shape (640 x 1136) the viewport holds, centred, in whole
// device pixels. A canvas placed between device pixels, or shown at another size than its own
// pixels, is resampled by the browser and its art blurs. The box is in whole CSS pixels too (on the
// grid of wholeStep), as a browser may snap its layout to either. Asked every frame, it
// follows resizes, a turned phone and a new ratio (zoom, another screen) with no listener to miss.
// The box's CSS width and height go to cssSize (two doubles): the layout gives the canvas that
// size, and asking the layout for its rectangle every frame left an object a frame to collect.
mergeInto(LibraryManager.library, {
  // The fewest device pixels that are also a whole number of CSS pixels at this ratio (3 at 3,
  // 21 at 2.625, 5 at 1.25): a box laid out on that grid is whole in both, so no browser resamples
  // it. A ratio with no such step within 32 CSS pixels keeps a grid of one device pixel.
  $wholeStep: function (ratio) {
    for (var css = 1; css <= 32; css++) {
      var device = css * ratio;
      if (Math.abs(device - Math.round(device)) < 1e-6) return Math.round(device);
    }
    return 1;
  },
  quobs_web_fit_canvas__deps: ['$wholeStep'],
  quobs_web_fit_canvas: function (cssSize) {
    var style = Module['canvas'].style, ratio = window.devicePixelRatio || 1;
    var grid = wholeStep(ratio);
    var snap = function (pixels) { return Math.floor(pixels / grid) * grid; };
    var viewW = Math.floor(innerWidth * ratio), viewH = Math.floor(innerHeight * ratio);
    var w = snap(Math.min(viewW, viewH * 640 / 1136)), h = snap(Math.min(viewH, viewW * 1136 / 640));
    var place = {width: w, height: h, left: snap((viewW - w) / 2), top: snap((viewH - h) / 2)};
    for (var edge in place) {
      var css = place[edge] / ratio + 'px';
      if (style[edge] !== css) style[edge] = css;
    }
    HEAPF64[cssSize >> 3] = w / ratio;
    HEAPF64[(cssSize >> 3) + 1] = h / ratio;
  },
});
