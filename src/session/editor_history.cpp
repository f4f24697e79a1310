// The line editor's history: a ring of the last 10 executed lines, browsed with
// k and j and searched with / (backwards), ? (forwards) and n.
#include <cstring>
#include "formula/lexer.h"
#include "session/editor_state.h"

// Every submitted line is stored, empty ones too; the oldest is overwritten.
void editor_history_store(const char *line) {
  editor.newest = editor.newest < 0 ? 0 : (editor.newest + 1) % EDITOR_HISTORY;
  if (editor.newest > editor.highest)
    editor.highest = editor.newest;
  editor_buffer_set(&editor.history[editor.newest], line);
}

// The line becomes the entry being browsed (empty while the history is), cursor 0.
static void editor_show_entry() {
  const char *text = editor.browse >= 0 ? editor.history[editor.browse].text : "";
  editor_set_line(text ? text : "", 0);
}

static int editor_oldest() { return (editor.newest + 1) % (editor.highest + 1); }

// k: one entry older; from index 0 of a wrapped ring to the highest index.
void editor_history_prev() {
  if (editor.browse < 0)
    editor.browse = editor.newest;
  else if (editor.browse == 0 && editor.newest != editor.highest)
    editor.browse = editor.highest;
  else if (editor.browse != editor_oldest())
    editor.browse--;
  editor_show_entry();
}

// j: one entry newer, stopping at the newest.
void editor_history_next() {
  if (editor.browse < 0)
    editor.browse = editor.newest;
  else if (editor.browse != editor.newest)
    editor.browse = (editor.browse + 1) % (editor.highest + 1);
  editor_show_entry();
}

// Steps back (forwards after ?) until the line holds the search text or the oldest
// (the newest) entry is reached.
void editor_history_search() {
  const char *text = editor.search.text;
  if (!text || !*text)
    return;
  int before;
  do {
    before = editor.browse;
    if (editor.search_forward)
      editor_history_next();
    else
      editor_history_prev();
  } while (!strstr(line_buf, text) && editor.browse != before);
}
