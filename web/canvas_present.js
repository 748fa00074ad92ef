// Shows the regions a frame painted: the program has put their pixels, in the canvas's byte order
// (R, G, B, A), into a buffer of the canvas's size in its memory; an ImageData views that buffer in
// place and each region alone is put on the canvas. SDL's own present converts and puts the whole
// canvas every frame (2.4 million pixels on a phone at DPR 3) however little changed.
mergeInto(LibraryManager.library, {
  quobs_web_present: function (rgba, w, h, rects, count) {
    var canvas = Module['canvas'];
    if (canvas.width !== w || canvas.height !== h) return;
    var state = Module['quobsPresent'] || (Module['quobsPresent'] = {});
    if (state.canvas !== canvas) {
      state.canvas = canvas;
      state.ctx = canvas.getContext('2d');
      state.image = null;
    }
    // A grown memory is a new buffer: the view is made again, as for a new place or size.
    if (!state.image || state.buffer !== HEAPU8.buffer || state.at !== rgba || state.image.width !== w ||
        state.image.height !== h) {
      state.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
      state.buffer = HEAPU8.buffer;
      state.at = rgba;
    }
    for (var r = 0; r < count; r++) {
      var at = (rects >> 2) + r * 4;
      var x0 = Math.max(0, HEAP32[at]), y0 = Math.max(0, HEAP32[at + 1]);
      var x1 = Math.min(w, HEAP32[at + 2]), y1 = Math.min(h, HEAP32[at + 3]);
      if (x1 > x0 && y1 > y0) state.ctx.putImageData(state.image, 0, 0, x0, y0, x1 - x0, y1 - y0);
    }
  },
});
