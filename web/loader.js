// Starts the game on the page: says so plainly where the browser lacks what the game needs, shows
// the bytes of the program and its first package arriving, fetches the later package (music,
// badges, the CJK face) once the game runs, and registers the worker that keeps the files offline.
(function () {
  var status = document.getElementById('status');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('loading-fill');

  function say(text) {
    loading.classList.add('stopped');
    status.textContent = text;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('This browser cannot run Quobs: it has no WebAssembly. A recent Chrome, Firefox or Safari has it.');
    return;
  }
  // The program is compiled for WebAssembly's SIMD: a browser without it would fail to compile it.
  // The smallest module that uses it (a function returning i8x16.splat of 0) tells beforehand.
  var simd = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
                             10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);
  if (!WebAssembly.validate(simd)) {
    say('This browser cannot run Quobs: its WebAssembly has no SIMD. Chrome or Edge 91, Firefox 89, ' +
        'Safari 16.4 and later have it.');
    return;
  }
  if (!window.indexedDB) {
    say('This browser cannot keep a game of Quobs: it gives the page no storage (IndexedDB). ' +
        'Outside a private window, or in another browser, it can.');
    return;
  }

  // The bar: bytes arrived of the program and the first package, of the sizes the build wrote down.
  function sizeOf(name) {
    var entry = quobsBuild.files.filter(function (f) { return f.name === name; })[0];
    return entry ? entry.size : 0;
  }
  var expected = {'quobs.wasm': sizeOf('quobs.wasm'), 'quobs.data': sizeOf('quobs.data')};
  var arrived = {'quobs.wasm': 0, 'quobs.data': 0};
  var running = false;
  function show() {
    var total = expected['quobs.wasm'] + expected['quobs.data'];
    var got = Math.min(arrived['quobs.wasm'], expected['quobs.wasm']) + Math.min(arrived['quobs.data'], expected['quobs.data']);
    var fraction = total > 0 ? got / total : 0;
    fill.style.width = (100 * fraction).toFixed(1) + '%';
    loading.dataset.fraction = fraction.toFixed(4);
  }
  show();

  // The program compiles while it arrives; its bytes are counted on the way.
  Module.instantiateWasm = function (imports, receive) {
    fetch('quobs.wasm', {credentials: 'same-origin'}).then(function (response) {
      if (!response.ok) throw new Error('quobs.wasm: ' + response.status);
      var reader = response.body.getReader();
      var counted = new ReadableStream({
        pull: function (controller) {
          return reader.read().then(function (part) {
            if (part.done) { controller.close(); return; }
            arrived['quobs.wasm'] += part.value.byteLength;
            show();
            controller.enqueue(part.value);
          });
        }
      });
      return WebAssembly.instantiateStreaming(new Response(counted, {headers: {'Content-Type': 'application/wasm'}}), imports);
    }).then(function (result) {
      receive(result.instance, result.module);
    }, function (error) {
      say('The game could not be loaded (' + error.message + '). Reload the page to try again.');
    });
    return {};
  };

  // The first package's progress comes as Emscripten's status line: "... (loaded/total)", both of
  // the bytes as they travel; the share of them is that of the package's own size.
  Module.setStatus = function (text) {
    var progress = /\((\d+)\/(\d+)\)/.exec(text);
    if (!running && progress && +progress[2] > 0) {
      arrived['quobs.data'] = expected['quobs.data'] * Math.min(1, +progress[1] / +progress[2]);
      show();
    }
  };

  // The later package, once the game runs: its files land beside the others and the game is told,
  // so that what it found missing is looked for again.
  var later = false;
  Module.monitorRunDependencies = function (left) {
    if (later && left === 0) {
      later = false;
      Module._quobs_files_arrived();
      document.documentElement.dataset.laterFiles = 'arrived';
      keepOffline();
    }
  };
  Module.postRun = [].concat(Module.postRun || [], function () {
    running = true;
    later = true;
    var script = document.createElement('script');
    script.src = 'quobs-later.js';
    script.onerror = function () {
      later = false;
      console.error('quobs-later.js could not be loaded');
      keepOffline();
    };
    document.body.appendChild(script);
  });
  var initialised = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    arrived['quobs.wasm'] = expected['quobs.wasm'];
    arrived['quobs.data'] = expected['quobs.data'];
    show();
    loading.hidden = true;
    if (initialised) initialised();
  };

  var program = document.createElement('script');
  program.src = 'quobs.js';
  program.async = true;
  document.body.appendChild(program);

  // Once every file has arrived, so that the worker's copies of them are checked with the server
  // rather than fetched a second time.
  function keepOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.error('no offline start: ' + error.message);
    });
  }
})();
