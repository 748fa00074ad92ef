// What the page tells the game about its player, fed to the canvas backend's queue
// (quobs_web_input): the first pointer on the canvas (a finger, the left mouse button or a pen; a
// second finger is not the game's), the browser's back button and a phone's back key, and the page
// hidden and shown again. It also starts the sound at the first gesture, since browsers keep an
// AudioContext suspended until then.
mergeInto(LibraryManager.library, {
  quobs_web_listen: function () {
    var canvas = Module['canvas'];
    var Kind = { began: 0, moved: 1, ended: 2, cancelled: 3, back: 4, hidden: 5, shown: 6 };
    var send = function (kind, x, y) { _quobs_web_input(kind, x || 0, y || 0); };

    // Pointer positions in the canvas's own pixels, which the window's points are.
    var active = null;
    var at = function (kind, e) {
      var box = canvas.getBoundingClientRect();
      if (box.width <= 0 || box.height <= 0) return;
      send(kind, (e.clientX - box.left) * canvas.width / box.width, (e.clientY - box.top) * canvas.height / box.height);
    };
    canvas.addEventListener('pointerdown', function (e) {
      if (active !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
      active = e.pointerId;
      // A drag that leaves the canvas still belongs to it, as a mouse drag out of a window does.
      try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
      e.preventDefault();
      at(Kind.began, e);
    });
    canvas.addEventListener('pointermove', function (e) { if (e.pointerId === active) at(Kind.moved, e); });
    canvas.addEventListener('pointerup', function (e) {
      if (e.pointerId !== active) return;
      active = null;
      at(Kind.ended, e);
    });
    canvas.addEventListener('pointercancel', function (e) {
      if (e.pointerId !== active) return;
      active = null;
      at(Kind.cancelled, e);
    });
    // The browser's own menu (a right click, a long press) is not the game's: the desktop game
    // shows none.
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

    // One history entry of our own above the page's: the back button comes back to the page's
    // entry, which is the game's back key, and the entry is put back for the next press. A reload
    // finds its entry still there.
    var entry = { quobsBack: true };
    if (!(history.state && history.state.quobsBack)) history.pushState(entry, '');
    window.addEventListener('popstate', function (e) {
      if (e.state && e.state.quobsBack) return;
      history.pushState(entry, '');
      send(Kind.back);
    });

    // Browsers start an AudioContext only after a gesture; the first one that counts (a finger
    // lifted, a click, a key) resumes it, and the music that was meant to play starts then. SDL
    // makes the context once the sound device opens, so it is looked up on every gesture. A hidden
    // page is silent at once: its animation frames, and with them the game's pause, wait until it
    // shows again.
    var context = function () { return Module['SDL2'] && Module['SDL2'].audioContext; };
    var resume = function () {
      var c = context();
      if (c && c.state === 'suspended' && !document.hidden) c.resume();
    };
    ['pointerup', 'touchend', 'mousedown', 'keydown', 'click'].forEach(function (type) {
      document.addEventListener(type, resume, true);
    });
    document.addEventListener('visibilitychange', function () {
      var c = context();
      if (document.hidden) {
        if (c && c.state === 'running') c.suspend();
        send(Kind.hidden);
      } else {
        send(Kind.shown);
        resume();
      }
    });
  },

  // The game has ended: the page goes back past its own entries, as a phone's back key leaves an
  // app. Opened with nothing before it, the page stays and says how to play again.
  quobs_web_leave: function () {
    history.go(-2);
    setTimeout(function () {
      document.body.textContent = '';
      var note = document.createElement('p');
      note.id = 'ended';
      note.style.cssText = 'color:#ccc;font:16px sans-serif;text-align:center;margin-top:40vh';
      note.textContent = 'Quobs has ended. ';
      var again = document.createElement('a');
      again.href = location.pathname + location.search;
      again.textContent = 'Play again';
      again.style.color = '#fff';
      note.appendChild(again);
      document.body.appendChild(note);
    }, 500);
  },
});
