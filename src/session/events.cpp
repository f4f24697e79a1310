// The event waits of the main window: a noted signal is served and the window
// manager's close runs the quit path while any dialogue waits; exposure redraws and
// a resize takes the new size. Every dialogue of the session reads its events here;
// the command loop's key reader (loop/key_reader.cpp) reads through them too.
#include "frontend.h"
#include "session/program.h"
#include "session/screen.h"
#include "sheet/sheet.h"

// --- waiting for events ---

static WindowEvent kept_event;  // put back by keep_event
static int event_kept;

WindowEvent read_event() {
  if (event_kept) {
    event_kept = 0;
    return kept_event;
  }
  for (;;) {
    WindowEvent event = window_next_event(signal_pipe_fd);
    if (event.kind != EVENT_SIGNAL)
      return event;
    serve_noted_signals();
  }
}

void keep_event(const WindowEvent *event) {
  kept_event = *event;
  event_kept = 1;
}

// The window manager's close of the main window (graph windows have their own) is
// answered here, so every event loop (menus, prompts, help) runs the quit path for
// it, not only the key reader.
WindowEvent wait_event() {
  for (;;) {
    WindowEvent event = read_event();
    if (event.kind != EVENT_CLOSE || event.window != WINDOW_MAIN)
      return event;
    quit_program();  // returns when the user stays
  }
}

void resize_screen(const WindowEvent *event) {
  if (event->kind != EVENT_RESIZE)
    return;
  screen_lines = event->lines;
  screen_cols = event->cols;
}

int serve_screen_event(const WindowEvent *event) {
  switch (event->kind) {
  case EVENT_RESIZE: resize_screen(event); return 1;
  case EVENT_EXPOSE:
    if (event->last) {
      screen_exposed = 1;
      redraw_all++;
      update_screen(0);
    }
    return 1;
  default: return 0;
  }
}

void wait_for_exposure() {
  while (!screen_exposed && !screen_lost) {
    WindowEvent event = read_event();
    keep_event(&event);
    if (event.kind == EVENT_KEY || event.kind == EVENT_BUTTON)
      return;  // left for whoever reads keys next
    event = wait_event();
    serve_screen_event(&event);
  }
}

int wait_key() {
  for (;;) {
    WindowEvent event = wait_event();
    if (event.kind == EVENT_KEY)
      return event.key;
    serve_screen_event(&event);
  }
}
