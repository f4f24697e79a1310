// Returning the engine to its start-up state between test cases and fuzz inputs;
// shared by the unit-test support and the fuzz sandbox (no test framework here).
#pragma once

// Moves every cell of every slot to the free list and releases the table's arrays,
// so that grow_table(TABLE_CREATE) starts from nothing.
void engine_drop_table();
// Cursor, anchor and every option at its start-up value; no line being edited.
void engine_reset_options();
