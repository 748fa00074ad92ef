// SDL2's Emscripten code calls these runtime functions from its own JavaScript; Emscripten's port
// of SDL would ask for them, a build of Debian's SDL2 asks through this entry.
mergeInto(LibraryManager.library, {
  quobs_sdl_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  quobs_sdl_runtime: function () {},
});
