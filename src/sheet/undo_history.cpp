// The undo history: opening and closing steps, undoing and redoing them, the bound
// on its size, the saved point that decides `modified`, and forgetting it all. The
// records themselves are undo_records.cpp's and undo_moves.cpp's.
//
// steps holds the history oldest first in a ring: the first done_count steps are
// in effect, the rest were undone and can be redone until a new step drops them.
// Every state has an id: the id of the step that led to it, or base_id below the
// oldest kept step.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "formula/lexer.h"
#include "frontend.h"
#include "sheet/cursor.h"
#include "sheet/undo.h"
#include "sheet/undo_step.h"

int undo_recording;
int undo_max_steps = 1000;
size_t undo_max_bytes = size_t(64) << 20;
int undo_fail_allocs;
unsigned undo_serial;

static int history_on;
static int step_depth;     // undo_begin_step calls not yet ended
// The open step records nothing more: STEP_CLOSED after an undo or redo inside it
// (the history is whole), STEP_FORGOTTEN after the history was forgotten (what the
// rest of it makes is known to no step).
enum { STEP_LIVE, STEP_CLOSED, STEP_FORGOTTEN };
static int step_dead;
UndoStep *undo_open_step;
static UndoStepStart pending;  // what the open step saw at its begin
static unsigned next_id = 1;
static unsigned base_id;
static unsigned saved_id;  // state that matches the file; 0 none
size_t undo_held_bytes;

// The steps by value, so that a typed line's step costs no allocation of its own:
// the one at index step_count is the open step's place while it is recorded.
static UndoStep *ring;
static int ring_cap, ring_first, step_count, done_count;

// ring_cap is a power of two.
static UndoStep *step_at(int i) { return &ring[(ring_first + i) & (ring_cap - 1)]; }

static unsigned state_id() { return done_count ? step_at(done_count - 1)->id : base_id; }

// --- steps ---

// A step in effect whose records hold nothing of their own (most typed lines) is
// dropped without a walk over them.
static void step_release_records(UndoStep *s, int done) {
  for (int i = s->n - 1; i >= 0; i--)
    undo_release(&s->records[i], done);
  if (s->records != s->inline_records)
    free(s->records);
}

static inline void step_release(UndoStep *s, int done) {
  if (!done || (s->kinds & UNDO_KINDS_OWNING_DONE) || s->records != s->inline_records)
    step_release_records(s, done);
  undo_held_bytes -= s->bytes;
}

// A step changes place in the ring: its records go along when they are inline.
static void step_move(UndoStep *to, UndoStep *from) {
  memcpy(to, from, sizeof *to);
  if (from->records == from->inline_records)
    to->records = to->inline_records;
}

// Drops the steps from index `from` on (the undone ones, or all).
static void steps_drop_from(int from) {
  for (int i = step_count - 1; i >= from; i--)
    step_release(step_at(i), i < done_count);
  step_count = from;
  if (done_count > step_count)
    done_count = step_count;
}

// The next oldest is fetched ahead: with a full history every step drops one, and
// the oldest was last touched a thousand steps ago.
static void step_drop_oldest() {
  UndoStep *s = step_at(0);
  __builtin_prefetch(&step_at(1)->id);  // with kinds, records and bytes
  base_id = s->id;
  step_release(s, 1);
  ring_first = (ring_first + 1) & (ring_cap - 1);
  step_count--;
  done_count--;
}

// Twice the places; false when memory is short. Only while no step is open.
__attribute__((noinline)) static bool ring_grow() {
  int cap = ring_cap ? 2 * ring_cap : 64;
  UndoStep *grown = static_cast<UndoStep *>(undo_alloc(sizeof(UndoStep) * size_t(cap)));
  if (!grown)
    return false;
  for (int i = 0; i < step_count; i++)
    step_move(&grown[i], step_at(i));
  free(ring);
  ring = grown;
  ring_cap = cap;
  ring_first = 0;
  return true;
}

// The cells a step marked are the ones its cell and create records name (the
// cell first in both).
static_assert(offsetof(UndoRecord, u.cell.cell) == offsetof(UndoRecord, u.slot.cell));
static void step_clear_marks(const UndoStep *s) {
  const UndoRecord *r = s->records, *end = r + s->n;
  for (; r < end; r++)
    if ((1u << r->kind) & (1u << UNDO_CELL | 1u << UNDO_CREATE))
      r->u.slot.cell->undo_marked = 0;
}

// The whole history goes; a step that is open records nothing more.
static void history_forget() {
  if (undo_open_step) {
    step_clear_marks(undo_open_step);
    step_release(undo_open_step, 1);
    undo_open_step = nullptr;
  }
  steps_drop_from(0);
  base_id = next_id++;
  saved_id = 0;
  if (step_depth > 0) {
    step_dead = STEP_FORGOTTEN;
    undo_recording = 0;
  } else {
    undo_settle_marks();
  }
}

void *undo_alloc(size_t size) {
  void *p = nullptr;
  if (undo_fail_allocs > 0)
    undo_fail_allocs--;
  else
    p = malloc(size);
  if (!p) {
    history_forget();
    show_error("Not enough memory to keep this change for undo: it is made, but cannot be undone");
  }
  return p;
}

// The open step's record, made at its first change.
static bool step_open_object() {
  if (step_count == ring_cap && !ring_grow())
    return false;
  UndoStep *s = step_at(step_count);
  s->before = pending;
  s->id = undo_serial;
  s->kinds = 0;
  s->records = s->inline_records;
  s->n = 0;
  s->cap = UNDO_INLINE_RECORDS;
  s->bytes = sizeof(UndoStep);
  undo_held_bytes += s->bytes;
  undo_open_step = s;
  return true;
}

__attribute__((noinline)) static bool step_grow(UndoStep *s) {
  int cap = 2 * s->cap;
  UndoRecord *grown = static_cast<UndoRecord *>(undo_alloc(sizeof(UndoRecord) * size_t(cap)));
  if (!grown)
    return false;
  memcpy(grown, s->records, sizeof(UndoRecord) * size_t(s->n));
  if (s->records != s->inline_records)
    free(s->records);
  size_t added = sizeof(UndoRecord) * size_t(cap - (s->records == s->inline_records ? 0 : s->cap));
  s->records = grown;
  s->cap = cap;
  s->bytes += added;
  undo_held_bytes += added;
  return true;
}

UndoRecord *undo_new_record_slow(int kind) {
  if (!undo_open_step && !step_open_object())
    return nullptr;
  UndoStep *s = undo_open_step;
  if (s->n == s->cap && !step_grow(s))
    return nullptr;
  UndoRecord *r = &s->records[s->n++];
  r->kind = kind;
  s->kinds |= 1u << kind;
  return r;
}

// Older steps go, silently, beyond either bound; the newest always stays.
static void history_trim() {
  while (step_count > 1 && (step_count > undo_max_steps || undo_held_bytes > undo_max_bytes))
    step_drop_oldest();
}

// Kinds of record that can leave a step that changed nothing.
enum : unsigned { UNDO_KINDS_MAYBE_NOTHING = 1u << UNDO_CREATE | 1u << UNDO_OPTIONS };

// A step that only made empty cells (a goto, a name looked up, a refused define)
// or set options as they were changed nothing: its cells stay, as strays.
static bool step_changed_nothing(const UndoStep *s) {
  for (int i = 0; i < s->n; i++) {
    const UndoRecord *r = &s->records[i];
    if (r->kind == UNDO_OPTIONS ? !undo_options_unchanged(r)
                                : r->kind != UNDO_CREATE || !undo_cell_is_empty(r->u.slot.cell))
      return false;
  }
  return true;
}

static void step_forget(UndoStep *s) {
  for (int i = 0; i < s->n; i++)
    if (s->records[i].kind == UNDO_CREATE)
      s->records[i].u.slot.cell->undo_stray = 1;
  step_release(s, 1);
}

// The open step joins the history, when it changed anything.
static void step_finish() {
  UndoStep *s = undo_open_step;
  undo_open_step = nullptr;
  if (!s)
    return;
  step_clear_marks(s);
  if (!(s->kinds & ~UNDO_KINDS_MAYBE_NOTHING) && step_changed_nothing(s)) {
    step_forget(s);
    return;
  }
  s->cursor_after[0] = cursor_row;
  s->cursor_after[1] = cursor_col;
  s->last_after[0] = table.last_row;
  s->last_after[1] = table.last_col;
  if (done_count < step_count) {  // the undone steps cannot be redone over this one
    steps_drop_from(done_count);
    step_move(step_at(step_count), s);
  }
  step_count++;
  done_count = step_count;
  history_trim();
}

// --- the front end's side ---

void undo_enable(int on) {
  history_forget();
  history_on = on;
  saved_id = base_id;
  undo_settle_marks();
}

// --- the step's name ---
//
// Every typed line is a step named by its text, so the name is taken cheaply: when
// the text lies inside line_buf with room after it, its first UNDO_TEXT_SIZE bytes
// are copied as they are (what follows the end of the line too), and the name is
// cut at the end of the line only when it is shown.

static inline void step_name_from(const char *text) {
  if (!text) {
    pending.text[0] = '\0';
    return;
  }
  uintptr_t at = reinterpret_cast<uintptr_t>(text), buf = reinterpret_cast<uintptr_t>(line_buf);
  if (at >= buf && at + UNDO_TEXT_SIZE <= buf + size_t(line_buf_size)) {
    memcpy(pending.text, text, UNDO_TEXT_SIZE);
    return;
  }
  size_t n = strnlen(text, UNDO_TEXT_SIZE - 1);
  memcpy(pending.text, text, n);
  pending.text[n] = '\0';
}

// A name given after the step's begin; the open step may have its record already.
static void step_name_take(const char *text) {
  step_name_from(text);
  if (undo_open_step)
    memcpy(undo_open_step->before.text, pending.text, sizeof pending.text);
}

// The name as shown, in place: up to the end of the line, without the "[...]" hints
// that a menu leaves in the line (outside strings, each with the blank after it, as
// the lexer skips them), one blank between words outside strings, blanks at the end
// dropped. Cutting it again changes nothing.
static const char *name_cut(char *text) {
  text[UNDO_TEXT_SIZE - 1] = '\0';
  size_t to = 0;
  bool quoted = false;
  for (size_t from = 0; text[from] && text[from] != '\n'; from++) {
    char c = text[from];
    if (c == '"' && (from == 0 || text[from - 1] != '\\'))
      quoted = !quoted;
    if (c == '[' && !quoted) {
      from += strcspn(text + from, "]\n");
      if (text[from] != ']')
        break;  // not closed: the lexer skips the rest of the line
      if (text[from + 1] == ' ')
        from++;
      continue;
    }
    bool blank = c == ' ' || c == '\t';
    if (blank && !quoted && (to == 0 || text[to - 1] == ' '))
      continue;
    text[to++] = blank && !quoted ? ' ' : c;
  }
  while (to > 0 && (text[to - 1] == ' ' || text[to - 1] == '\t'))
    to--;
  text[to] = '\0';
  return text;
}

void undo_begin_step(const char *text) {
  if (!history_on)
    return;
  if (step_depth++ > 0) {
    if (!name_cut(pending.text)[0] && text)
      step_name_take(text);
    return;
  }
  step_dead = STEP_LIVE;
  undo_open_step = nullptr;
  undo_serial = next_id++;
  step_name_from(text);
  pending.cursor[0] = cursor_row;
  pending.cursor[1] = cursor_col;
  pending.last[0] = table.last_row;
  pending.last[1] = table.last_col;
  undo_recording = 1;
}

void undo_name_step(const char *fmt, ...) {
  if (!history_on || step_depth == 0 || name_cut(pending.text)[0])
    return;
  char text[UNDO_TEXT_SIZE];
  va_list args;
  va_start(args, fmt);
  vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  step_name_take(text);
}

void undo_end_step() {
  if (!history_on || step_depth == 0)
    return;
  if (--step_depth > 0)
    return;
  undo_recording = 0;
  if (step_dead == STEP_LIVE)
    step_finish();
  else if (step_dead == STEP_FORGOTTEN)
    undo_settle_marks();  // what the dead part made is known from here on
  // After an undo or redo the marks stay: a stray cell settled here would count as
  // known to the history, and undoing back past its column's insert would free it
  // under a later step's record.
  step_dead = STEP_LIVE;
}

// An undo or redo inside an open step (a key wrapped in one) ends it first: what it
// recorded becomes a step, and the rest of it records nothing.
static void step_close_early() {
  if (step_depth == 0)
    return;
  if (step_dead == STEP_LIVE)
    step_finish();
  if (step_dead != STEP_FORGOTTEN)
    step_dead = STEP_CLOSED;
  undo_recording = 0;
}

// After undo or redo: the display and recalculation catch up, and the sheet is
// unmodified exactly at the saved point.
static void step_applied() {
  redraw_all++;
  changed_count++;
  if (state_id() == saved_id)
    modified = 0;
  else if (!modified)
    modified = 1;
}

static const char *step_name(UndoStep *s) { return name_cut(s->before.text)[0] ? s->before.text : "change"; }

const char *undo_step() {
  if (!history_on)
    return nullptr;
  step_close_early();
  if (done_count == 0)
    return nullptr;
  UndoStep *s = step_at(--done_count);
  for (int i = s->n - 1; i >= 0; i--)
    undo_apply(&s->records[i], 0);
  undo_settle_extent(s->before.last[0], s->before.last[1]);
  cursor_row = s->before.cursor[0];
  cursor_col = s->before.cursor[1];
  step_applied();
  return step_name(s);
}

const char *redo_step() {
  if (!history_on)
    return nullptr;
  step_close_early();
  if (done_count == step_count)
    return nullptr;
  UndoStep *s = step_at(done_count++);
  for (int i = 0; i < s->n; i++)
    undo_apply(&s->records[i], 1);
  undo_settle_extent(s->last_after[0], s->last_after[1]);
  cursor_row = s->cursor_after[0];
  cursor_col = s->cursor_after[1];
  step_applied();
  return step_name(s);
}

// "Undid: name" for one step, "Undid 3 steps, the last: name" for more.
static void step_report(const char *verb, int n, const char *name) {
  char text[UNDO_TEXT_SIZE + 64];
  if (n == 1)
    snprintf(text, sizeof text, "%s: %s", verb, name);
  else
    snprintf(text, sizeof text, "%s %d steps, the last: %s", verb, n, name);
  show_note(text);
}

void undo_key(int count) {
  int n = 0;
  while (n < count && undo_step())
    n++;
  if (n == 0)
    show_error("Nothing to undo");
  else
    step_report("Undid", n, step_name(step_at(done_count)));
}

void redo_key(int count) {
  int n = 0;
  while (n < count && redo_step())
    n++;
  if (n == 0)
    show_error("Nothing to redo");
  else
    step_report("Redid", n, step_name(step_at(done_count - 1)));
}

void undo_clear() { history_forget(); }

void undo_mark_saved() {
  if (!history_on)
    return;
  saved_id = undo_open_step && undo_open_step->n > 0 ? 0 : state_id();
}

int undo_count() { return done_count; }
int redo_count() { return step_count - done_count; }
size_t undo_history_bytes() { return undo_held_bytes; }
size_t undo_last_step_bytes() { return done_count ? step_at(done_count - 1)->bytes : 0; }
