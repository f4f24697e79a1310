// The undo record of the options a saved sheet carries ("set" and "mdir" lines),
// kept beside the files that write them: taken once per step before the first
// change, and swapped with the options in force when the step is undone or redone.
#include <cstdlib>
#include <cstring>
#include "files/files.h"
#include "formula/formula.h"
#include "sheet/cursor.h"
#include "sheet/undo.h"
#include "sheet/undo_step.h"

static unsigned options_step;  // the step whose options record exists

static void options_take(UndoOptions *o) {
  *o = {autocalc, iterations, calc_order, numeric_mode, extfun, cell_cursor, show_top_line,
        tblstyle, craction, rowlimit, collimit, rndinfinity, title_rows, title_cols, prescale,
        nullptr};
  o->mdir = mdir ? zarnxstrdup(mdir) : nullptr;
}

static void options_put(const UndoOptions *o) {
  autocalc = o->autocalc;
  iterations = o->iterations;
  calc_order = o->calc_order;
  numeric_mode = o->numeric_mode;
  extfun = o->extfun;
  cell_cursor = o->cell_cursor;
  show_top_line = o->show_top_line;
  tblstyle = o->tblstyle;
  craction = o->craction;
  rowlimit = o->rowlimit;
  collimit = o->collimit;
  rndinfinity = o->rndinfinity;
  title_rows = o->title_rows;
  title_cols = o->title_cols;
  prescale = o->prescale;
  if (mdir)
    zarnxfree(mdir);
  mdir = o->mdir;  // handed over
}

void undo_record_options() {
  if (options_step == undo_serial)
    return;
  UndoOptions *o = static_cast<UndoOptions *>(undo_alloc(sizeof(UndoOptions)));
  if (!o)
    return;
  UndoRecord *r = undo_new_record(UNDO_OPTIONS);
  if (!r) {
    free(o);
    return;
  }
  options_take(o);
  r->u.options = o;
  options_step = undo_serial;
  undo_count_bytes(sizeof(UndoOptions) + (mdir ? strlen(mdir) + 1 : 0));
}

void undo_apply_options(UndoRecord *r) {
  UndoOptions now;
  options_take(&now);
  options_put(r->u.options);
  *r->u.options = now;
  redraw_all++;
}

void undo_release_options(UndoRecord *r) {
  if (r->u.options->mdir)
    zarnxfree(r->u.options->mdir);
  free(r->u.options);
}

bool undo_options_unchanged(const UndoRecord *r) {
  const UndoOptions *a = r->u.options;
  bool mdir_same = (!a->mdir && !mdir) || (a->mdir && mdir && !strcmp(a->mdir, mdir));
  return mdir_same && a->autocalc == autocalc && a->iterations == iterations &&
         a->calc_order == calc_order && a->numeric_mode == numeric_mode && a->extfun == extfun &&
         a->cell_cursor == cell_cursor && a->show_top_line == show_top_line &&
         a->tblstyle == tblstyle && a->craction == craction && a->rowlimit == rowlimit &&
         a->collimit == collimit && a->rndinfinity == rndinfinity && a->prescale == prescale &&
         a->title_rows == title_rows && a->title_cols == title_cols;
}
