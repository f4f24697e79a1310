// The main window's part in the X selections: owning CLIPBOARD and PRIMARY with a
// text and answering other programs' requests for it (a large text in pieces through
// INCR), and asking a selection's owner for its text. Start at x11_window_own_selection,
// selection_event and window_paste_text.
#include <X11/Xatom.h>
#include <climits>
#include <cstring>
#include <deque>
#include <sys/select.h>
#include <time.h>
#include "sheet/sheet.h"
#include "x11/x11_private.h"
#include "x11/x11_selection_data.h"

Time event_time = CurrentTime;

static Atom atom_clipboard, atom_targets, atom_utf8, atom_text, atom_incr, atom_paste;

static void selection_atoms() {
  if (atom_clipboard)
    return;
  atom_clipboard = XInternAtom(display, "CLIPBOARD", False);
  atom_targets = XInternAtom(display, "TARGETS", False);
  atom_utf8 = XInternAtom(display, "UTF8_STRING", False);
  atom_text = XInternAtom(display, "TEXT", False);
  atom_incr = XInternAtom(display, "INCR", False);
  atom_paste = XInternAtom(display, "PLEXA_PASTE", False);
}

// The largest piece put in one property; a longer text goes through INCR.
static size_t selection_piece() {
  long words = XExtendedMaxRequestSize(display);
  if (words == 0)
    words = XMaxRequestSize(display);
  size_t bytes = static_cast<size_t>(words) * 4 - 1024;
  return bytes < 65536 ? bytes : 65536;
}

// --- X errors while answering ---

// A requestor may vanish at any time: errors from its window must not end the program.
static int selection_error_seen;
static int selection_ignore_error(Display *, XErrorEvent *) {
  selection_error_seen = 1;
  return 0;
}

static int (*selection_old_handler)(Display *, XErrorEvent *);
static void selection_guard_begin() {
  XSync(display, False);
  selection_old_handler = XSetErrorHandler(selection_ignore_error);
}
static void selection_guard_end() {
  XSync(display, False);
  XSetErrorHandler(selection_old_handler);
}

// --- owning ---

static char *owned_text;  // zarnxmalloc; the text both selections hold
static size_t owned_length;
static int owns_clipboard, owns_primary;

// One INCR transfer under way: the text (a copy, so a new copy cannot change it)
// goes piece by piece each time the requestor deletes the property.
struct SelectionTransfer {
  Window requestor;
  Atom property, type;
  char *text;
  size_t length, sent;
  int done_last;  // the closing empty piece was written
};
enum { MAX_TRANSFERS = 8 };
static SelectionTransfer transfers[MAX_TRANSFERS];

static void transfer_end(SelectionTransfer *t) {
  if (t->requestor != main_window)
    XSelectInput(display, t->requestor, NoEventMask);
  zarnxfree(t->text);
  *t = SelectionTransfer{};
}

int x11_window_own_selection(const char *text, size_t length) {
  if (!x11_screen_open())
    return 0;
  selection_atoms();
  char *copy = static_cast<char *>(zarnxmalloc(length + 1));
  memcpy(copy, text, length);
  copy[length] = '\0';
  if (owned_text)
    zarnxfree(owned_text);
  owned_text = copy;
  owned_length = length;
  XSetSelectionOwner(display, atom_clipboard, main_window, event_time);
  XSetSelectionOwner(display, XA_PRIMARY, main_window, event_time);
  owns_clipboard = XGetSelectionOwner(display, atom_clipboard) == main_window;
  owns_primary = XGetSelectionOwner(display, XA_PRIMARY) == main_window;
  return owns_clipboard && owns_primary;
}

static void selection_write_piece(SelectionTransfer *t) {
  size_t n = selection_next_piece(t->length, t->sent, selection_piece());
  XChangeProperty(display, t->requestor, t->property, t->type, 8, PropModeReplace,
                  reinterpret_cast<unsigned char *>(t->text + t->sent), static_cast<int>(n));
  t->sent += n;
  if (n == 0)
    t->done_last = 1;
}

// Puts the text in the requestor's property, or starts an INCR transfer; false
// when every transfer slot is busy.
static bool selection_put_text(Window requestor, Atom property, Atom type) {
  size_t length;
  char *text;
  if (type == XA_STRING) {
    text = selection_to_latin1(owned_text, owned_length, &length);
  } else {
    length = owned_length;
    text = static_cast<char *>(zarnxmalloc(length + 1));
    memcpy(text, owned_text, length + 1);
  }
  if (length <= selection_piece()) {
    XChangeProperty(display, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<unsigned char *>(text), static_cast<int>(length));
    zarnxfree(text);
    return true;
  }
  for (SelectionTransfer &t : transfers) {
    if (t.text)
      continue;
    t = SelectionTransfer{requestor, property, type, text, length, 0, 0};
    if (requestor != main_window)
      XSelectInput(display, requestor, PropertyChangeMask);
    long size = static_cast<long>(length);
    XChangeProperty(display, requestor, property, atom_incr, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&size), 1);
    return true;
  }
  zarnxfree(text);
  return false;
}

static bool selection_owned(Atom selection) {
  return owned_text && ((selection == atom_clipboard && owns_clipboard) ||
                        (selection == XA_PRIMARY && owns_primary));
}

// Answers one request: the property filled (or None for a refusal) and the
// requestor told.
static void selection_answer(const XSelectionRequestEvent *request) {
  Atom property = request->property == None ? request->target : request->property;
  Atom answered = None;
  selection_guard_begin();
  if (selection_owned(request->selection)) {
    if (request->target == atom_targets) {
      Atom list[] = {atom_targets, atom_utf8, XA_STRING, atom_text};
      XChangeProperty(display, request->requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char *>(list), 4);
      answered = property;
    } else if (request->target == atom_utf8 || request->target == atom_text ||
               request->target == XA_STRING) {
      Atom type = request->target == XA_STRING ? XA_STRING : atom_utf8;
      if (selection_put_text(request->requestor, property, type))
        answered = property;
    }
  }
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = display;
  reply.requestor = request->requestor;
  reply.selection = request->selection;
  reply.target = request->target;
  reply.property = answered;
  reply.time = request->time;
  XSendEvent(display, request->requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
  selection_guard_end();
}

// A requestor deleted a property: the next piece of its transfer goes there.
static void selection_property_deleted(const XPropertyEvent *event) {
  for (SelectionTransfer &t : transfers) {
    if (!t.text || t.requestor != event->window || t.property != event->atom)
      continue;
    selection_guard_begin();
    if (t.done_last)
      transfer_end(&t);
    else
      selection_write_piece(&t);
    selection_guard_end();
    if (selection_error_seen && t.text)
      transfer_end(&t);  // the requestor went away
    selection_error_seen = 0;
  }
}

bool selection_event(XEvent *event) {
  switch (event->type) {
  case SelectionRequest: selection_atoms(); selection_answer(&event->xselectionrequest); return true;
  case SelectionClear:
    if (event->xselectionclear.selection == XA_PRIMARY)
      owns_primary = 0;
    else
      owns_clipboard = 0;
    return true;
  case PropertyNotify:
    if (event->xproperty.state == PropertyDelete)
      selection_property_deleted(&event->xproperty);
    return event->xproperty.window != main_window;
  default: return false;
  }
}

// --- events kept while a paste waits ---

static std::deque<XEvent> kept_events;

bool selection_kept_event(XEvent *out) {
  if (kept_events.empty())
    return false;
  *out = kept_events.front();
  kept_events.pop_front();
  return true;
}

// --- pasting ---

enum { PASTE_WAIT_SECONDS = 10 };

// The next event for the paste's own window, requests answered and other events
// kept; false when the deadline passes first.
static bool paste_next_event(XEvent *out, const struct timespec &deadline) {
  for (;;) {
    while (XPending(display)) {
      XNextEvent(display, out);
      if (selection_event(out))
        continue;
      if (out->type == SelectionNotify || out->type == PropertyNotify)
        return true;
      kept_events.push_back(*out);
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long ms = (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
    if (ms <= 0)
      return false;
    fd_set readable;
    FD_ZERO(&readable);
    int xfd = ConnectionNumber(display);
    FD_SET(xfd, &readable);
    struct timeval wait = {ms / 1000, (ms % 1000) * 1000};
    select(xfd + 1, &readable, nullptr, nullptr, &wait);
  }
}

static struct timespec paste_deadline() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += PASTE_WAIT_SECONDS;
  return t;
}

// Reads the paste property (deleting it) into the assembly: its PASTE_STEP_*. The
// type of a text answer goes to *text_type (STRING is made UTF-8 afterwards).
static int paste_read_property(PasteAssembly *a, Atom *text_type) {
  unsigned char *data = nullptr;
  int format = 0;
  unsigned long items = 0, after = 0;
  Atom type = None;
  if (XGetWindowProperty(display, main_window, atom_paste, 0, LONG_MAX / 4, True, AnyPropertyType,
                         &type, &format, &items, &after, &data) != Success)
    type = None;
  int kind = type == atom_incr                                              ? PASTE_ANSWER_INCR
             : type == atom_utf8 || type == XA_STRING || type == atom_text ? PASTE_ANSWER_TEXT
                                                                            : PASTE_ANSWER_OTHER;
  if (kind == PASTE_ANSWER_TEXT && data && items)
    *text_type = type;
  int step = paste_assembly_add(a, kind, format, data, data ? items : 0);
  if (data)
    XFree(data);
  return step;
}

// Waits for the next piece of an INCR transfer; false when it does not come.
static bool paste_wait_piece(const struct timespec &deadline) {
  XEvent event;
  while (paste_next_event(&event, deadline)) {
    if (event.type == PropertyNotify && event.xproperty.window == main_window &&
        event.xproperty.atom == atom_paste && event.xproperty.state == PropertyNewValue)
      return true;
  }
  return false;
}

// The selection converted to target into a new buffer, the type it came as in
// *type; null with *why.
static char *paste_convert(Atom selection, Atom target, size_t *length, int *why,
                           Atom *type_out) {
  XDeleteProperty(display, main_window, atom_paste);
  XConvertSelection(display, selection, target, atom_paste, main_window, event_time);
  struct timespec deadline = paste_deadline();
  XEvent event;
  for (;;) {
    if (!paste_next_event(&event, deadline)) {
      *why = PASTE_NO_ANSWER;
      return nullptr;
    }
    if (event.type == SelectionNotify && event.xselection.selection == selection)
      break;
  }
  if (event.xselection.property == None) {
    *why = PASTE_NO_TEXT;
    return nullptr;
  }
  PasteAssembly a{};
  *type_out = None;
  int step = paste_read_property(&a, type_out);
  while (step == PASTE_STEP_MORE) {
    if (!paste_wait_piece(deadline)) {
      paste_assembly_drop(&a);
      *why = PASTE_NO_ANSWER;
      return nullptr;
    }
    step = paste_read_property(&a, type_out);
    deadline = paste_deadline();  // each piece restarts the wait
  }
  if (step != PASTE_STEP_DONE) {
    paste_assembly_drop(&a);
    *why = step == PASTE_STEP_TOO_BIG ? PASTE_TOO_BIG : PASTE_NO_TEXT;
    return nullptr;
  }
  *length = a.length;
  *why = PASTE_OK;
  return a.text;
}

char *x11_window_paste_text(SelectionId which, size_t *length, int *why) {
  *length = 0;
  if (!x11_screen_open()) {
    *why = PASTE_NO_OWNER;
    return nullptr;
  }
  text_flush();  // the wait may be long
  selection_atoms();
  Atom selection = which == SELECTION_PRIMARY ? XA_PRIMARY : atom_clipboard;
  if (XGetSelectionOwner(display, selection) == None) {
    *why = PASTE_NO_OWNER;
    return nullptr;
  }
  Atom type;
  char *text = paste_convert(selection, atom_utf8, length, why, &type);
  if (!text && *why == PASTE_NO_TEXT)
    text = paste_convert(selection, XA_STRING, length, why, &type);
  if (text && type == XA_STRING && !(text = selection_from_latin1(text, length)))
    *why = PASTE_TOO_BIG;
  return text;
}
