// Shows the regions a frame painted: the window surface's rows of each region, from the wasm heap
// into an ImageData the canvas's size, then that region alone put on the canvas. SDL's own present
// converts and puts the whole canvas every frame (2.4 million pixels on a phone at DPR 3) however
// little changed. The surface's pixels are ARGB8888 (the order the game's blends draw in), the
// canvas's bytes R, G, B, A: the copy swaps red and blue and makes each opaque.
mergeInto(LibraryManager.library, {
  quobs_web_present: function (pixels, pitch, w, h, rects, count) {
    var canvas = Module['canvas'];
    if (canvas.width !== w || canvas.height !== h) return;
    var state = Module['quobsPresent'] || (Module['quobsPresent'] = {});
    if (state.canvas !== canvas) {
      state.canvas = canvas;
      state.ctx = canvas.getContext('2d');
      state.image = null;
    }
    if (!state.image || state.image.width !== w || state.image.height !== h) {
      state.image = state.ctx.createImageData(w, h);
      state.pixels = new Uint32Array(state.image.data.buffer);
    }
    var out = state.pixels, stride = pitch >> 2, base = pixels >> 2;
    for (var r = 0; r < count; r++) {
      var at = (rects >> 2) + r * 4;
      var x0 = Math.max(0, HEAP32[at]), y0 = Math.max(0, HEAP32[at + 1]);
      var x1 = Math.min(w, HEAP32[at + 2]), y1 = Math.min(h, HEAP32[at + 3]);
      if (x1 <= x0 || y1 <= y0) continue;
      for (var y = y0; y < y1; y++) {
        var src = base + y * stride, dst = y * w;
        for (var x = x0; x < x1; x++) {
          var p = HEAPU32[src + x];
          out[dst + x] = (p & 0x0000ff00) | ((p >> 16) & 0xff) | ((p & 0xff) << 16) | 0xff000000;
        }
      }
      state.ctx.putImageData(state.image, 0, 0, x0, y0, x1 - x0, y1 - y0);
    }
  },
});
