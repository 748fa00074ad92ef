// The page's side of the browser's native hooks (src/engine/native/web_hooks.cpp): a new tab for an
// address, and the share sheet for an image from the game's files, or its download where the
// browser cannot share files. A share's verdict comes back through quobs_web_handover.
mergeInto(LibraryManager.library, {
  // 1 when the browser opened it; 0 when it refused (a blocked pop-up). The new tab gets no hold on
  // the game's page.
  quobs_web_open: function (url) {
    var opened = window.open(UTF8ToString(url), '_blank');
    if (!opened) return 0;
    try { opened.opener = null; } catch (e) {}
    return 1;
  },

  // 1 when the image went to the share sheet or was downloaded, 0 when it could not be read. The
  // sheet shown counts as taken, as a mail composer that opened does on the desktop, also when the
  // player closes it without sharing (AbortError); a refusal (no gesture, a file it will not take)
  // does not.
  quobs_web_share__deps: ['$FS'],
  quobs_web_share: function (id, text, path) {
    text = UTF8ToString(text);
    path = UTF8ToString(path);
    var name = path.split('/').pop();
    var file;
    try {
      file = new File([FS.readFile(path)], name, { type: /\.png$/i.test(name) ? 'image/png' : 'image/jpeg' });
    } catch (e) {
      return 0;
    }
    var tell = function (taken) { _quobs_web_handover(id, taken ? 1 : 0); };
    if (navigator.share && navigator.canShare && navigator.canShare({ files: [file] })) {
      navigator.share({ files: [file], text: text }).then(function () { tell(true); },
                                                            function (e) { tell(e && e.name === 'AbortError'); });
      return 1;
    }
    var link = document.createElement('a');
    link.href = URL.createObjectURL(file);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    tell(true);
    return 1;
  },
});
