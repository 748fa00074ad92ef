// The game's documents directory in the browser: an IDBFS mount (files in memory, kept in
// IndexedDB in IDBFS's own format), loaded before main and copied back after every change.
//
// IDBFS's own syncfs is not used: in this Emscripten it reports a failed request as success and
// never answers when IndexedDB aborts a transaction at its commit (how a full quota shows), so a
// refused write would count as stored. Here each copy is one readwrite transaction of every file
// changed since the last stored copy: IndexedDB keeps all of it or none, and only its `complete`
// event counts. When the load fails nothing is ever written: a save that could not be read is
// not replaced by the fresh one the game then plays on in memory.
mergeInto(LibraryManager.library, {
  $QuobsDocuments__deps: ['$IDBFS', '$FS', '$ENV'],
  $QuobsDocuments__postset: 'addOnPreRun(function () { QuobsDocuments.mount(); });',
  $QuobsDocuments: {
    // The documents directory is $XDG_DATA_HOME/quobs, as on the desktop.
    dataHome: '/data',
    path: '/data/quobs',
    // A load that takes longer counts as refused; a copy that takes longer stops holding the
    // frames (it goes on, and is told when it ends).
    loadTimeoutMs: 5000,
    holdMs: 2000,
    // 'loading', then 'ready', or 'refused' for the whole run.
    state: 'loading',
    db: null,
    // Modification time (ms) of every file and folder as last stored, by path.
    stored: {},
    running: false,
    queued: false,
    scheduled: false,
    holdUntil: 0,
    // 0 none, 1 unavailable, 2 a write failed (read and cleared by the game).
    problem: 0,

    mount: function () {
      var self = QuobsDocuments;
      ENV['XDG_DATA_HOME'] = self.dataHome;
      FS.mkdirTree(self.path);
      var mount = FS.mount(IDBFS, {}, self.path);
      self.mountRoot = mount.mount;
      addRunDependency('quobs-documents');
      var finished = false;
      var timer = setTimeout(function () { finish('IndexedDB did not answer'); }, self.loadTimeoutMs);
      function finish(error) {
        if (finished) return;
        finished = true;
        clearTimeout(timer);
        if (error) {
          self.state = 'refused';
          self.problem = 1;
          console.error('documents: storage unavailable, playing in memory: ' + error);
        } else {
          self.state = 'ready';
          self.listen();
        }
        removeRunDependency('quobs-documents');
      }
      var request;
      try {
        if (typeof indexedDB == 'undefined' || !indexedDB) return finish('no IndexedDB');
        request = indexedDB.open(self.path, IDBFS.DB_VERSION);
      } catch (e) {
        return finish(e);
      }
      request.onupgradeneeded = function () {
        var db = request.result;
        var store = db.objectStoreNames.contains(IDBFS.DB_STORE_NAME)
          ? request.transaction.objectStore(IDBFS.DB_STORE_NAME)
          : db.createObjectStore(IDBFS.DB_STORE_NAME);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onerror = function (e) {
        e.preventDefault();
        finish(request.error || 'open failed');
      };
      request.onsuccess = function () {
        if (finished) { request.result.close(); return; }
        var db = request.result;
        try {
          self.readAll(db, function (error, entries) {
            if (error) return finish(error);
            // Folders before the files in them.
            var paths = Object.keys(entries).sort();
            for (var i = 0; i < paths.length; i++) {
              var failed = null;
              IDBFS.storeLocalEntry(paths[i], entries[paths[i]], function (e) { failed = e; });
              if (failed) return finish(failed);
              self.stored[paths[i]] = entries[paths[i]].timestamp.getTime();
            }
            self.db = db;
            finish(null);
          });
        } catch (e) {
          finish(e);
        }
      };
    },

    readAll: function (db, done) {
      var entries = {};
      var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readonly');
      var cursorRequest = transaction.objectStore(IDBFS.DB_STORE_NAME).openCursor();
      cursorRequest.onsuccess = function () {
        var cursor = cursorRequest.result;
        if (!cursor) return;
        entries[cursor.key] = cursor.value;
        cursor.continue();
      };
      transaction.oncomplete = function () { done(null, entries); };
      transaction.onabort = function () { done(transaction.error || 'read aborted'); };
    },

    // A page on its way out gets its last copy started while it still runs.
    listen: function () {
      if (typeof window != 'object') return;
      window.addEventListener('pagehide', function () { QuobsDocuments.copyNow(); });
      document.addEventListener('visibilitychange', function () {
        if (document.visibilityState == 'hidden') QuobsDocuments.copyNow();
      });
    },

    // A change: copied once the running code returns (a commit is finished by then).
    changed: function () {
      var self = QuobsDocuments;
      if (self.state != 'ready') return;
      if (!self.running && !self.queued) self.holdUntil = Date.now() + self.holdMs;
      self.queued = true;
      if (self.running || self.scheduled) return;
      self.scheduled = true;
      Promise.resolve().then(function () {
        self.scheduled = false;
        self.copy();
      });
    },

    copyNow: function () {
      var self = QuobsDocuments;
      if (self.state != 'ready') return;
      self.queued = true;
      self.copy();
    },

    pending: function () {
      var self = QuobsDocuments;
      return (self.running || self.queued) && Date.now() < self.holdUntil;
    },

    // One transaction of every change since the last stored copy, taken in this one call so the
    // files are seen as they are between two of the game's calls. A change made while it runs
    // waits for it and goes in the next.
    copy: function () {
      var self = QuobsDocuments;
      if (self.running || !self.queued) return;
      self.queued = false;
      var local = null;
      IDBFS.getLocalSet(self.mountRoot, function (error, set) { local = error ? null : set.entries; });
      if (!local) return self.failed('cannot list the documents');
      var changed = [], removed = [];
      Object.keys(local).forEach(function (path) {
        if (self.stored[path] !== local[path].timestamp.getTime()) changed.push(path);
      });
      Object.keys(self.stored).forEach(function (path) { if (!local[path]) removed.push(path); });
      if (!changed.length && !removed.length) return;

      self.running = true;
      var written = {};
      var transaction = null, thrown = null;
      try {
        transaction = self.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        self.running = false;
        return self.failed(e);
      }
      transaction.oncomplete = function () {
        Object.keys(written).forEach(function (path) { self.stored[path] = written[path]; });
        removed.forEach(function (path) { delete self.stored[path]; });
        self.running = false;
        self.copy();
      };
      // A failed request aborts the transaction; the quota shows as an abort at the commit.
      transaction.onabort = function () {
        self.running = false;
        self.failed(thrown || transaction.error || 'aborted');
        self.copy();
      };
      try {
        var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        changed.sort().forEach(function (path) {
          var entry = null;
          IDBFS.loadLocalEntry(path, function (e, loaded) {
            if (e) throw e;
            entry = loaded;
          });
          store.put(entry, path);
          written[path] = entry.timestamp.getTime();
        });
        removed.sort().reverse().forEach(function (path) { store.delete(path); });
      } catch (e) {
        // Nothing of this copy is kept; the abort reports it.
        thrown = e;
        try { transaction.abort(); } catch (alreadyAborted) {}
      }
    },

    failed: function (error) {
      var self = QuobsDocuments;
      self.problem = 2;
      self.holdUntil = 0;
      console.error('documents: not stored: ' + (error && error.name ? error.name + ': ' + error.message : error));
    },
  },

  quobs_documents_changed__deps: ['$QuobsDocuments'],
  quobs_documents_changed: function () { QuobsDocuments.changed(); },
  quobs_documents_pending__deps: ['$QuobsDocuments'],
  quobs_documents_pending: function () { return QuobsDocuments.pending() ? 1 : 0; },
  quobs_documents_take_problem__deps: ['$QuobsDocuments'],
  quobs_documents_take_problem: function () {
    var problem = QuobsDocuments.problem;
    QuobsDocuments.problem = 0;
    return problem;
  },
});
