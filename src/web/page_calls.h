#pragma once
// What the page does for the program: its clock, its sleep, its keys, and
// where pictures and sound go. Written in JavaScript (page/orb_library.js);
// times are the page clock in milliseconds, which the page ties to its
// audio clock once sound runs.
#include <cstdint>

extern "C" {

double orb_page_clock_ms();
// Suspends the program (the page's event loop runs) until the page clock
// reaches `ms`, or the page is asked to wake it sooner (orb_page_wake).
void orb_page_sleep_until(double ms);
// The program is to go on at once: a seek, or the way out.
void orb_page_wake();
// The oldest key pressed or released at or before `until_ms`, taken from the
// page's queue: scan | ascii << 8 | extended << 16 | pressed << 17, or -1
// when there is none; its time goes to `*at_ms`.
int orb_page_next_key(double until_ms, double* at_ms);
// The program waits for a key (the title page's question).
void orb_page_key_wait();
// A finished refresh as RGBA bytes, to be shown once the page clock reaches
// `ms` plus the page's picture delay; `frame_clock` and `scene` are the
// show's then, `clock_running` while its timer runs (for the bar, for seeks
// from the picture on screen, and for the page's tests, which compare it
// with the native build's screenshots). `version` changes whenever the
// picture (pixels, border or place) does: a picture with the version of
// the one before it is that one again, in the same bytes. `changed_rows`
// and `changed_columns` are the box where it differs from the one before
// (each first | end << 16; all of it when its size, border or place
// changed).
void orb_page_picture(const std::uint8_t* rgba, int width, int height, std::uint32_t border, int pixels_per_clock,
                      int shift_right, double ms, std::uint32_t frame_clock, int scene, bool clock_running,
                      std::uint32_t version, int changed_rows, int changed_columns);
// Nothing is shown until the next picture (the silent run-up to a later
// scene begins: the title page would otherwise stand until then).
void orb_page_blank();
// A run-up has ended: the page drops what it holds of the moment before
// the seek, and tells the page time to anchor the landing at, so that its
// first picture is shown at once.
double orb_page_landed();
// The show's scenes and how the show was asked to start, as JSON (web_main).
void orb_page_show(const char* json);
// The page's pause (the driving keys').
bool orb_page_paused();
void orb_page_set_paused(bool paused);
// One refresh on, while paused.
void orb_page_step();
// Interleaved 16-bit stereo frames that belong at page time `ms`.
void orb_page_sound(const std::int16_t* samples, int frames, double ms);
// The song sounds so from now on (as orb_set_sound numbers it): when the
// program starts, and when a sound the page asked for begins.
void orb_page_sound_in_force(int profile, int stereo_separation, int crossfeed);
// The program has ended with this status.
void orb_page_ended(int status);
}
