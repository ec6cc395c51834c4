// The program's calls into the page (see web/page_calls.h). The page puts
// its side in Module.orbPage; under node (offline runs) only the clock and
// the end are asked for.
mergeInto(LibraryManager.library, {
  orb_page_clock_ms: function () {
    return Module.orbPage ? Module.orbPage.clockMs() : performance.now();
  },
  orb_page_sleep_until__deps: ['$Asyncify'],
  orb_page_sleep_until: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) { Module.orbPage.sleepUntil(ms, wakeUp); });
  },
  orb_page_wake: function () {
    Module.orbPage.wake();
  },
  orb_page_next_key: function (untilMs, atMsPtr) {
    var key = Module.orbPage.nextKey(untilMs);
    if (!key) return -1;
    HEAPF64[atMsPtr >> 3] = key.at;
    return key.packed;
  },
  orb_page_key_wait: function () {
    Module.orbPage.keyWait();
  },
  orb_page_picture: function (rgba, width, height, border, pixelsPerClock, shiftRight, ms, frameClock, scene,
                              clockRunning, version, changedRows, changedColumns) {
    Module.orbPage.picture({ rgba: rgba, width: width, height: height, border: border >>> 0,
                             pixelsPerClock: pixelsPerClock, shiftRight: shiftRight, ms: ms,
                             frameClock: frameClock >>> 0, scene: scene, running: !!clockRunning,
                             version: version >>> 0, changedFrom: changedRows & 0xFFFF, changedTo: changedRows >>> 16,
                             changedLeft: changedColumns & 0xFFFF, changedRight: changedColumns >>> 16 });
  },
  orb_page_blank: function () {
    Module.orbPage.blank();
  },
  orb_page_landed: function () {
    return Module.orbPage.landed();
  },
  orb_page_show: function (json) {
    Module.orbPage.show(JSON.parse(UTF8ToString(json)));
  },
  orb_page_paused: function () {
    return Module.orbPage.paused() ? 1 : 0;
  },
  orb_page_set_paused: function (paused) {
    Module.orbPage.setPaused(!!paused);
  },
  orb_page_step: function () {
    Module.orbPage.step();
  },
  orb_page_sound: function (samples, frames, ms) {
    Module.orbPage.sound(HEAP16.subarray(samples >> 1, (samples >> 1) + frames * 2), ms);
  },
  orb_page_sound_in_force: function (profile, stereoSeparation, crossfeed) {
    Module.orbPage.soundInForce(profile, stereoSeparation, crossfeed);
  },
  orb_page_ended: function (status) {
    if (Module.orbPage) Module.orbPage.ended(status);
  },
});
