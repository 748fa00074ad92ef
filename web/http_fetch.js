// The browser build's HTTP transport (src/engine/net/http_client_web.cpp): each request goes out
// through fetch, and its outcome waits here until the game's pump() takes it, so no C++ runs from a
// promise. No credentials are sent, nothing is cached, a redirect is an error (the desktop's client
// does not follow one either), and an answer past its byte limit is cut off as the desktop's is.
mergeInto(LibraryManager.library, {
  // Requests by id, and the ids whose outcome is in, oldest first.
  $quobsFetch: function () {
    return Module['quobsFetch'] || (Module['quobsFetch'] = {requests: new Map(), finished: []});
  },

  quobs_fetch_start__deps: ['$quobsFetch'],
  quobs_fetch_start: function (id, method, url, headers, body, bodyLength, timeoutMs, maxBytes) {
    var state = quobsFetch();
    var request = {controller: new AbortController(), done: false, status: -1, body: null, error: ''};
    state.requests.set(id, request);
    var finish = function (status, bytes, error) {
      if (request.done) return;
      request.done = true;
      clearTimeout(request.timer);
      request.status = status;
      request.body = bytes;
      request.error = error;
      state.finished.push(id);
    };
    var tooLarge = function () {
      request.controller.abort();
      finish(-1, null, 'answer larger than ' + maxBytes + ' bytes');
    };
    request.timer = setTimeout(function () {
      finish(-1, null, 'timed out after ' + timeoutMs + ' ms');
      request.controller.abort();
    }, timeoutMs);
    var init = {
      method: UTF8ToString(method),
      headers: JSON.parse(UTF8ToString(headers)),
      credentials: 'omit',
      cache: 'no-store',
      redirect: 'error',
      signal: request.controller.signal,
    };
    if (bodyLength > 0) init.body = HEAPU8.slice(body, body + bodyLength);
    fetch(UTF8ToString(url), init).then(function (response) {
      // An answer announcing more than the limit is refused before its body is read.
      if (Number(response.headers.get('Content-Length')) > maxBytes) return tooLarge();
      if (!response.body) return finish(response.status, new Uint8Array(0), '');
      var reader = response.body.getReader();
      var chunks = [];
      var total = 0;
      var read = function () {
        return reader.read().then(function (part) {
          if (request.done) return;
          if (part.done) {
            var bytes = new Uint8Array(total);
            var at = 0;
            chunks.forEach(function (chunk) { bytes.set(chunk, at); at += chunk.length; });
            return finish(response.status, bytes, '');
          }
          total += part.value.length;
          if (total > maxBytes) return tooLarge();
          chunks.push(part.value);
          return read();
        });
      };
      return read();
    }).catch(function (error) {
      // A page of an origin the service does not list gets a TypeError and nothing else.
      finish(-1, null, String(error && error.message || error));
    });
  },

  quobs_fetch_cancel__deps: ['$quobsFetch'],
  quobs_fetch_cancel: function (id) {
    var state = quobsFetch();
    var request = state.requests.get(id);
    if (!request) return;
    request.done = true;
    clearTimeout(request.timer);
    request.controller.abort();
    state.requests.delete(id);
    state.finished = state.finished.filter(function (other) { return other !== id; });
  },

  // The next request whose outcome is in, oldest first; 0 when none is.
  quobs_fetch_next__deps: ['$quobsFetch'],
  quobs_fetch_next: function () {
    var state = quobsFetch();
    return state.finished.length ? state.finished.shift() : 0;
  },

  // The HTTP status, or -1 when no answer came.
  quobs_fetch_status__deps: ['$quobsFetch'],
  quobs_fetch_status: function (id) {
    var state = quobsFetch();
    return state.requests.get(id).status;
  },

  quobs_fetch_body_length__deps: ['$quobsFetch'],
  quobs_fetch_body_length: function (id) {
    var state = quobsFetch();
    var body = state.requests.get(id).body;
    return body ? body.length : 0;
  },

  quobs_fetch_copy_body__deps: ['$quobsFetch'],
  quobs_fetch_copy_body: function (id, out) {
    var state = quobsFetch();
    var body = state.requests.get(id).body;
    if (body) HEAPU8.set(body, out);
  },

  quobs_fetch_error_length__deps: ['$quobsFetch'],
  quobs_fetch_error_length: function (id) {
    var state = quobsFetch();
    return lengthBytesUTF8(state.requests.get(id).error);
  },

  quobs_fetch_copy_error__deps: ['$quobsFetch'],
  quobs_fetch_copy_error: function (id, out, size) {
    var state = quobsFetch();
    stringToUTF8(state.requests.get(id).error, out, size);
  },

  quobs_fetch_forget__deps: ['$quobsFetch'],
  quobs_fetch_forget: function (id) {
    var state = quobsFetch();
    state.requests.delete(id);
  },
});
