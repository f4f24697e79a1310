// The text of the help screens: the index page and pages B to P, each a list of
// lines ended by a null entry, at most 23 lines so a page fits the smallest window.
#include "session/help_pages.h"

// Holds the text of the help screens as static arrays of string pointers and gives it out by page
// number. show_help turns a typed letter into an index, 'b' - 'a' = 1 up to 'p' - 'a' = 15, and
// help_page looks that index up in help_pages. help_draw then walks the returned array from screen
// row 2, one entry a row, until it meets the null pointer. The position in help_pages therefore
// decides which letter shows a page, not the letter in its heading. The arrays and literals last
// as long as the program, so a caller keeps the pointer without copying or freeing it.
static const char *const page_index[] = {
    " ", " Overview:", " ", " A:   This overview", " B:   Toggle Options", " C:   Set Options",
    " D:   Cursor movement commands", " E:   Cell entry and editing commands",
    " F:   Line Editing", " G:   File commands", " H:   Row and column commands",
    " I:   Range commands", " J:   Miscellaneous commands", " K:   Variable names/Expressions",
    " L:   Range functions", " M:   Numeric functions", " N:   String functions",
    " O:   Financial functions", " P:   Time and date functions", " ",
    " Q:   Return to main spreadsheet", nullptr};

// Each literal is one screen row, and the commas matter: two literals with no comma between them
// are joined by the compiler into one long row, without an error. The closing nullptr is what
// stops help_draw; without it the loop would read beyond the array. A blank row is written " ",
// and it does not end the page, because the loop tests the pointer and not the text.
static const char *const page_b[] = {
    " B: Toggle Options", " ",
    "     ^T and one letter switch an option and report its new state:", " ",
    "     a  Automatic recalculation after every change (also m).",
    "     c  Cell cursor highlighting.", "     e  External functions (@ext) may run commands.",
    "     n  Numeric entry: a digit starts a number in the current cell.",
    "     t  Top line showing the current cell's contents.",
    "     x  Encryption of files read and written.", "     l  Automatic labels.",
    "     $  Pre-scale: numbers entered are multiplied by 0.01.",
    "     r  What RETURN does after an entry: nothing, down, or right.",
    "     z  Row and column limits for that movement: the current cell.", " ",
    "     ESC or ^G leaves every option as it is.",
    "     The same toggles are in the Option menu (/ O).", nullptr};

static const char *const page_c[] = {
    " C: Set Options", " ", "     The set command (S) changes options and is saved with the file:",
    " ", "     set byrows          Recalculate row by row (the default).",
    "     set bycols          Recalculate column by column.",
    "     set iterations=n    At most n sweeps of a recalculation (default 10).",
    "     set tblstyle=s      Table style: 0 tbl latex slatex tex frame csv tsv.",
    "     set rndinfinity     @rnd and @round round halves up,",
    "     set !rndinfinity    or to the even neighbour.",
    "     set rowlimit=n      Last row reached by RETURN moving down.",
    "     set collimit=n      Last column reached by RETURN moving right.",
    "     set titlerows=n     Rows 0 to n-1 stay on the screen while the rest",
    "     set titlecols=n     scrolls; columns from A likewise (t sets both).", " ",
    "     Several options may follow one set, separated by blanks.",
    "     A leading ! switches an option off: set !autocalc.", nullptr};

// The motions behind this page are in motion.cpp, and the wording should follow them. Counts there
// are of visible rows and columns, so move_down(12) passes over hidden rows without counting them,
// and it grows the table at the far edge. For the end of a block, take A0 to A3 and A7 filled:
// end_of_block goes from A0 down to A3, and from A3 across the gap to A7.
static const char *const page_d[] = {
    " D: Cell cursor movement (always OK):", " ",
    "     h ^B Left     l ^F Right     j ^N Down     k ^P Up    (arrow keys too)",
    "     SPACE  Right             ^H DEL  Left          TAB  Right",
    "     H  Left past the screen  L  Right past the screen",
    "     J  Down a screen (Next)  K  Up a screen (Prior)",
    "     ^  Row 0                 0  Column A           Home  Cell A0",
    "     #  Last filled row of the column    $  Last filled column of the row",
    "     w  Next filled cell      b  Previous filled cell",
    "     ^E followed by a direction: to the end of the block that way",
    "     g  Go to a cell, a range name, a number or a \"text\" (goto [v])",
    "     goto with nothing after it repeats the last goto or search",
    "     %  Replace a text in every label: asks for it, then for the new text",
    "     t  Titles: the rows above and the columns left of the cursor stay", " ",
    "     A number typed first repeats the motion: 12j moves down 12 rows.",
    "     ^U multiplies the count by four.",
    "     Button 1 of the mouse moves the cursor to the cell under the pointer.", nullptr};

// The left part gives the key, the right part the command as it is written out in the line. In the
// source a \" takes two places but draws as one character, so rows holding it look shifted here
// and still line up on the screen. Check the columns by the drawn text, not by the source.
static const char *const page_e[] = {
    " E: Cell entry and editing commands:", " ",
    "     =   Enter a number or formula          let A0 = ...",
    "     \"   Enter a centred label               label A0 = \"...",
    "     <   Enter a left-aligned label         leftstring A0 = \"...",
    "     >   Enter a right-aligned label        rightstring A0 = \"...",
    "     e   Edit the cell's number or formula",
    "     E   Edit the cell's label",
    "     F   Give the cell a picture format     fmt A0 \"#,##0.00",
    "     x   Erase the cell (into the pull buffer); a count erases several",
    "     m   Mark the cell       c   Copy the marked cell here",
    "     y   Copy the cell or TAB range to the clipboard   Y   Paste it here",
    "     Mouse button 2 pastes the PRIMARY selection at the clicked cell.",
    "     +   Add the count to the cell's number     -   Subtract it",
    "     RETURN  Execute the line, or open an empty command line", " ",
    "     Numeric mode (^T n): a digit, +, - or . starts a number entry at once;",
    "     an arrow key then enters it and moves on.", nullptr};

// ESC has two meanings here that depend on the mode: from insert mode it goes to edit mode, and in
// edit mode it abandons the line, so pressing it twice while inserting drops the line. The keys
// ^V, ^W and ^A are described again on page J; change both places together.
static const char *const page_f[] = {
    " F: Line Editor", " ",
    "     The top line is edited like vi. Insert mode (i>) takes characters;",
    "     ESC goes to edit mode (e>), RETURN executes the line.", " ",
    "     Edit mode:  h l  left, right      w b e  word forward, back, end",
    "                 0 $  start, end       f t F T  find a character, F T back",
    "                 i a I A  insert       R r  replace     x X  delete",
    "                 d c + motion  delete or change     D  delete to the end",
    "                 u  undo    .  repeat the last change",
    "                 k j  previous / next line of the history (+ and - too)",
    "                 / ?  search the history back, forward    n  search again",
    "                 q or ESC  abandon the line",
    "     ^H  delete the character before the cursor", " ",
    "     TAB while editing points at a range with the cursor keys;",
    "     TAB again or ) writes it into the line.",
    "     ^V inserts the cell's name, ^W its formula, ^A its value.", nullptr};

// The put line and the one under the blank row belong together: a name starting with | makes put,
// write and tbl feed a command instead of a file. In the backup rule the word name stands for the
// file's own name, so budget would be kept as #budget~. The ^T x mentioned at the end is the x
// toggle of page B.
static const char *const page_g[] = {
    " G: File commands:", " ",
    "     G   Get: replace the sheet with a file       get \"name\"",
    "     M   Merge a file into the sheet              merge \"name\"",
    "     R   Merge a file from the macro directory",
    "     D   Set the macro directory",
    "     P   Put: save the sheet (a range may follow) put \"name\"",
    "     W   Write a listing as the screen shows it   write \"name\"",
    "     T   Write a table for tbl, LaTeX, TeX ...    tbl \"name\"", " ",
    "     A name beginning with | is a command: put, write and tbl pipe",
    "     their text to it.",
    "     ~/ at the start of a name stands for the home directory.",
    "     An overwritten file is first kept as #name~.", " ",
    "     With encryption on (-x or ^T x) files go through crypt,",
    "     which asks for the key.", nullptr};

// The pairs are built from a verb key and then r or c, so 3dr deletes three rows and 3dc three
// columns. The numbers of the format kinds are used elsewhere in the help: page P sends the reader
// to kind 3 for dates, so a renumbering has to reach that page too.
static const char *const page_h[] = {
    " H: Row and column commands:", " ",
    "     Each key is followed by r (row) or c (column); a count repeats it.", " ",
    "     ir ic   Insert a row above / a column left of the cursor",
    "     ar ac   Append a row below / a column right of the cursor",
    "     dr dc   Delete rows / columns (into the pull buffer)",
    "     pr pc   Pull the deleted rows / columns back in here",
    "     vr vc   Remove the formulas, keeping the values",
    "     zr zc   Hide rows / columns",
    "     sr sc   Show hidden rows / columns again", " ",
    "     f       Set the column width, precision and format kind",
    "             (0 fixed, 1 scientific, 2 engineering, 3 date, 4 exponent)",
    "     Locked cells are not deleted.", nullptr};

// Case matters in the second key: r u undefines a name while r U unlocks a range, and r f fills
// while r F sets a picture format. With 21 entries this page ends on screen row 22, as the index
// page does, which leaves room for two more lines under the limit of 23.
static const char *const page_i[] = {
    " I: Range commands:", " ",
    "     r and one more key:", " ",
    "     r x  Erase a range (into the pull buffer)",
    "     r v  Values only: remove the formulas of a range",
    "     r c  Copy a range to another place",
    "     r f  Fill a range with a start value and an increment",
    "     r d  Define a name for a cell or a range",
    "     r l  Lock a range against change     r U  Unlock it",
    "     r s  Show the defined range names",
    "     r u  Undefine a range name",
    "     r F  Give a range a picture format", " ",
    "     o    Sort the rows of a range by key columns    sort A1:D9 \"C desc, A\"",
    "     V    Show only the rows where a condition holds filter A1:D9 \"C1>100\"",
    "     replace \"old\" \"new\" [range] replaces text in labels",
    "     (replace formulas ... in formulas too).", " ",
    "     The Range menu (/ then R) holds the same commands.",
    "     TAB in the command line selects a range with the cursor keys.", nullptr};

// The q of this page quits the program from the command loop. Inside the help screens show_help
// takes q or Q first and just returns to the sheet, which is what the last line of the index page
// describes.
static const char *const page_j[] = {
    " J: Miscellaneous commands:", " ",
    "     q Q ^C  Quit (asks to save unsaved changes)",
    "     u       Undo the last change to the sheet (a count undoes more)",
    "     U       Redo the change last undone (also /Undo and /Redo)",
    "     ^G      Abort: drop the line being edited, clear the message",
    "     ?       This help",
    "     !       Run a shell command on the starting terminal (!! repeats)",
    "     ^L      Redraw the screen", "     ^R      Show which cells hold plain numbers",
    "     ^X      Show the formulas instead of their values",
    "     @       Recalculate now", "     ^V      Insert the cell's name in the line",
    "     ^W      Insert the cell's formula in the line",
    "     ^A      Insert the cell's value in the line",
    "     TAB     Select a range for the line being edited",
    "     /       The main menu (also mouse button 3)", nullptr};

// The $ forms are easiest to check with a copy made one column right and one row down: K20 becomes
// L21, $K20 becomes $K21, and $K$20 stays as it is. The % of the remainder operator is written
// once, since help_draw hands over the text with its length and not as a printf format.
static const char *const page_k[] = {
    " K: Variable names:", " ",
    "     K20     Column K, row 20      $K$20  fixed column and row",
    "     A0:C9   A range               $K20  fixed column only",
    "     name    A range name given with /d", " ",
    "     Expressions:", "     -e  !e  ~e        Negation, logical not",
    "     e+e e-e e*e e/e   Arithmetic      e%e  Remainder",
    "     e^e               Power",
    "     e<e e<=e e=e e!=e e>=e e>e   Comparisons (1 or 0)",
    "     e&e  e|e          Logical and, or",
    "     e?e:e             If then else",
    "     e#e               Concatenate strings",
    "     (e)               Grouping", " ",
    "     Copies move relative references; $ keeps a part fixed.", nullptr};

// In the lookups n is an offset from the matching cell, not a position counted from 1. As worded
// here, over A0:C9 a match in A4 with n = 2 gives the value of C4 for @vlookup, and a match in B0
// with n = 3 gives that of B3 for @hlookup.
static const char *const page_l[] = {
    " L: Range functions:", " ",
    "     @sum(r)      Sum of the range         @prod(r)   Product",
    "     @avg(r)      Average                  @count(r)  Count of numbers",
    "     @max(r)      Largest                  @min(r)    Smallest",
    "     @stddev(r)   Standard deviation", " ",
    "     Empty cells and labels are passed over.", " ",
    "     @lookup(e,r)        Find e in a row or column, the next one's value",
    "     @hlookup(e,r,n)     Find e in the first row, value n rows down",
    "     @vlookup(e,r,n)     Find e in the first column, value n columns right",
    "     @index(e,r)         The e-th cell of a row or column range",
    "     @stindex(e,r)       The same for text", nullptr};

// Some names appear on two pages: @max and @min here take a list of numbers and on page L a range,
// and @eqs and @ston are listed again on page N. Keep the descriptions in agreement when one of
// them changes.
static const char *const page_m[] = {
    " M: Numeric functions:", " ",
    "     @abs(e)  @fabs(e)  @floor(e)  @ceil(e)  @sqrt(e)  @exp(e)",
    "     @ln(e)  @log(e)  @pow(e1,e2)  @hypot(e1,e2)", " ",
    "     @sin(e) @cos(e) @tan(e) @asin(e) @acos(e) @atan(e) @atan2(e1,e2)",
    "     @dtr(e) @rtd(e)     Degrees to radians and back",
    "     @if(e1,e2,e3)       e2 when e1 is true, else e3", " ",
    "     @rnd(e)             Round to an integer",
    "     @round(e,n)         Round to n places",
    "     @max(e,...)  @min(e,...)   Of a list of numbers",
    "     @myrow @mycol       Row and column of this cell",
    "     @numiter            Number of the recalculation sweep",
    "     @eqs(s1,s2)         1 when the two texts are equal",
    "     @ston(s)            Number from text", nullptr};

// The row in parentheses continues the @ext entry above it and has to stay directly below; its ^T
// e is the external functions toggle of page B. The last row is a pointer to page P, so it depends
// on that page keeping its letter.
static const char *const page_n[] = {
    " N: String functions:", " ",
    "     e#e                 Concatenation",
    "     @substr(s,e1,e2)    Characters e1 to e2 of s",
    "     @upper(s) @lower(s) @capital(s)   Case changes",
    "     @fmt(s,e)           The number e with the printf format s",
    "     @ston(s)            Text to number",
    "     @eqs(s1,s2)         1 when equal",
    "     @coltoa(e)          Column letters of a column number",
    "     @ext(s,e)           Output of the command s with argument e",
    "                         (only with external functions on, ^T e)",
    "     @nval(s,e) @sval(s,e)   Number or text of the cell column s, row e",
    "     @date(e) @dts ...   See page P", nullptr};

// The example shows the conversion to periods: 0.07/12 is the monthly rate, about 0.00583, and 36
// is three years of twelve payments. By the usual annuity formula the payment comes to about
// 308.77. Rate and period count must use the same period, which is why the closing lines repeat
// the rule.
static const char *const page_o[] = {
    " O: Financial functions:", " ",
    "     @pmt(e1,e2,e3)   Payment per period of a loan:",
    "                      e1 principal, e2 interest per period, e3 periods",
    "     @fv(e1,e2,e3)    Future value of equal payments:",
    "                      e1 payment, e2 interest per period, e3 periods",
    "     @pv(e1,e2,e3)    Present value of equal payments:",
    "                      e1 payment, e2 interest per period, e3 periods", " ",
    "     Example: @pmt(10000,0.07/12,36) is the monthly payment of",
    "     a 10000 loan at 7% a year over three years.", " ",
    "     The interest rate is per period: divide a yearly rate by 12",
    "     for monthly payments.", nullptr};

// Dates and times are both plain seconds, which is why the page can add them: @tts(1,30,0) is 3600
// + 1800 = 5400, half past one when added to a date. The arguments of @dts run month, day, year,
// so the example 2,29,2024 is the 29th of February, a day that exists because 2024 is a leap year.
static const char *const page_p[] = {
    " P: Time and date functions:", " ",
    "     @now                Now, in seconds since 1970",
    "     @dts(m,d,y)         Date to seconds      @tts(h,m,s)  Time to seconds",
    "     @date(e)            The date e as text: \"Sun Sep 16 01:03:52 1973\"",
    "     @year(e) @month(e) @day(e)              Parts of the date e",
    "     @hour(e) @minute(e) @second(e)          Parts of the time e",
    "     @dts(m,d,y)+@tts(h,m,s)                 A date and a time", " ",
    "     Dates are in local time. Format kind 3 (f, or format) shows",
    "     a column of such numbers as dates.", " ",
    "     Example: @date(@now) is the current date and time;",
    "     @dts(2,29,2024) is the last day of February 2024.", nullptr};

// ORDER: index, then B..P.
static const char *const *const help_pages[] = {page_index, page_b, page_c, page_d, page_e, page_f,
                                                page_g,     page_h, page_i, page_j, page_k, page_l,
                                                page_m,     page_n, page_o, page_p};
// Stops the build when the table and HELP_PAGES disagree, since help_page trusts that constant as
// its bound; it counts pages, not the lines in them. A change in the number of pages also touches
// the index text and, in help.cpp, the letter ranges and the prompt. A seventeenth page would fall
// on q, which show_help takes as the key to leave.
static_assert(sizeof help_pages / sizeof help_pages[0] == HELP_PAGES);

// An index outside 0 to 15 gives the index page, so the result is never null and a caller can walk
// it at once: -1 and 16 both return page_index. The lower bound is tested first, which keeps a
// negative number from reaching the array.
const char *const *help_page(int index) {
  return index >= 0 && index < HELP_PAGES ? help_pages[index] : help_pages[0];
}
