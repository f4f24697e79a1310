# Saves that must not lose or give away anything: the exit status of the writing
# statements of -e lines, the file size limit, the backup copy, files the user
# could not write, hard and dangling links, and folders shared with other users
# (two unprivileged accounts, taken with setpriv when the tests run as root).
. "$CLI_DIR/lib.sh"

# names DIR: the entries of DIR, dot files too, on one line.
names() { (cd "$1" && LC_ALL=C ls -A | tr '\n' ' '); }

# big_sheet FILE: a database whose save takes about 60 kilobytes.
big_sheet() {
  i=0
  while [ $i -lt 3000 ]; do
    printf 'let A%d = %d\n' $i $((i * 7))
    i=$((i + 1))
  done > "$1"
}

case_named "a put, write or tbl of an -e line that fails is exit status 1"
for statement in put write tbl; do
  run -e "let A0 = 1" -e "$statement \"no/such/dir/x\"" -n
  expect_status 1
  expect_line 'Can'"'"'t create file "no/such/dir/x": No such file or directory' "$ERR"
done

case_named "an external function that ran is exit status 0"
run -e "set extfun" -e 'label A0 = @ext("echo", 1)' -l
expect_status 0
expect_eq "$(echo $OUT)" "1"

case_named "over the file size limit the save fails, file and backup kept"
big_sheet big.zarn
mkdir limit
printf 'let A0 = 1\n' > limit/data.zarn
printf 'let A0 = 0\n' > 'limit/#data.zarn~'
(ulimit -f 8; exec "$BATCH" big.zarn -o limit/data.zarn) >"$WORK/.out" 2>"$WORK/.err" </dev/null
STATUS=$?
ERR=$(cat "$WORK/.err")
expect_status 1
expect_line 'Can'"'"'t write file "limit/data.zarn": File too large' "$ERR"
expect_eq "$(cat limit/data.zarn)" "let A0 = 1"
expect_eq "$(cat 'limit/#data.zarn~')" "let A0 = 1"
expect_eq "$(names limit)" "#data.zarn~ data.zarn "

case_named "a backup copy that fails leaves the earlier backup whole"
mkdir backup
big_sheet backup/data.zarn
printf 'let A0 = 0\n' > 'backup/#data.zarn~'
cp backup/data.zarn before.zarn
(ulimit -f 8; exec "$BATCH" -e "let B0 = 1" -o backup/data.zarn) >"$WORK/.out" 2>"$WORK/.err" </dev/null
STATUS=$?
ERR=$(cat "$WORK/.err")
expect_status 1
expect_line "Could not create backup copy, Save anyhow?: (y,n)" "$ERR"
expect_eq "$(cat 'backup/#data.zarn~')" "let A0 = 0"
cmp -s backup/data.zarn before.zarn || fail "the file changed"
expect_eq "$(names backup)" "#data.zarn~ data.zarn "

case_named "a save over a hard-linked file keeps the link"
printf 'let A0 = 1\n' > linked.zarn
ln linked.zarn other-name.zarn
run -e "let A0 = 2" -o linked.zarn
expect_status 0
expect_line "let A0 = 2" "$(cat other-name.zarn)"
expect_eq "$(stat -c %h linked.zarn)" "2"
expect_eq "$(cat '#linked.zarn~')" "let A0 = 1"

case_named "a save through a dangling link writes the file it names"
ln -s made-by-save.zarn dangling.zarn
run -e "let A0 = 3" -o dangling.zarn
expect_status 0
[ -L dangling.zarn ] || fail "the link was replaced"
expect_line "let A0 = 3" "$(cat made-by-save.zarn)"

case_named "a save through a dangling link into a missing folder gives the reason"
mkdir dl
ln -s ../no-such-folder/d2.plx dl/d2.plx
run -e "let A0 = 3" -o dl/d2.plx
expect_status 1
expect_line 'Can'"'"'t create file "dl/d2.plx": No such file or directory' "$ERR"

# Two programs on one file: the first reads it, the second (started by the first
# through a pipe, so that it runs between the first's load and its save) writes it.
case_named "a file another program changed since it was read is not overwritten"
printf 'let A0 = 1\n' > both.plx
second="$BATCH both.plx -e 'let C0 = 3' -o both.plx"
run both.plx -e "let B0 = 2" -e "write \"|$second\"" -o both.plx
expect_status 1
expect_line 'File "both.plx" changed on disk since it was read, overwrite?' "$ERR"
expect_line 'File "both.plx" not written: it changed on disk since it was read' "$ERR"
expect_line "let C0 = 3" "$(cat both.plx)"
expect_no_line "let B0 = 2" "$(cat both.plx)"

case_named "-f overwrites a file another program changed"
printf 'let A0 = 1\n' > both.plx
run -f both.plx -e "let B0 = 2" -e "write \"|$second\"" -o both.plx
expect_status 0
expect_line "let B0 = 2" "$(cat both.plx)"
expect_no_line "let C0 = 3" "$(cat both.plx)"
expect_line "let C0 = 3" "$(cat '#both.plx~')"

case_named "a file nobody else wrote is saved over without a question"
printf 'let A0 = 1\n' > alone.plx
run alone.plx -e "let B0 = 2" -o alone.plx
expect_status 0
expect_eq "$ERR" 'File "alone.plx" written.'
expect_line "let B0 = 2" "$(cat alone.plx)"

# --- as other users ---

if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null 2>&1; then
  echo "skipped: the cases as other users need root and setpriv"
  [ "$FAILURES" -eq 0 ] && exit 77
  finish
fi
USER_A=65534  # nobody
USER_B=65533  # an id no account uses: the other user
chmod 755 "$WORK"
# as UID ARGS...: runs plexa-batch as the user UID, with a home of its own.
as() {
  uid=$1
  shift
  mkdir -p "$WORK/home-$uid"
  chown "$uid:$uid" "$WORK/home-$uid"
  HOME="$WORK/home-$uid" setpriv --reuid="$uid" --regid="$uid" --clear-groups -- \
    "$BATCH" "$@" >"$WORK/.out" 2>"$WORK/.err" </dev/null
  STATUS=$?
  OUT=$(cat "$WORK/.out")
  ERR=$(cat "$WORK/.err")
}
# as_shell UID COMMAND: runs a shell command as the user UID.
as_shell() { setpriv --reuid="$1" --regid="$1" --clear-groups -- sh -c "$2"; }
as $USER_A --help
if [ "$STATUS" -ne 0 ]; then
  echo "skipped: plexa-batch cannot run as another user here"
  [ "$FAILURES" -eq 0 ] && exit 77
  finish
fi

mkdir own
chown $USER_A:$USER_A own

case_named "a read-only file is refused with the reason, not replaced"
printf 'let A0 = 1\n' > own/ro.zarn
chown $USER_A:$USER_A own/ro.zarn
chmod 444 own/ro.zarn
as $USER_A -e "let A0 = 2" -o own/ro.zarn
expect_status 1
expect_line 'Can'"'"'t create file "own/ro.zarn": Permission denied' "$ERR"
expect_eq "$(cat own/ro.zarn)" "let A0 = 1"
expect_eq "$(stat -c %a own/ro.zarn)" "444"

case_named "another user's file in the user's own folder is refused"
printf 'let A0 = 1\n' > own/theirs.zarn
chmod 644 own/theirs.zarn
as $USER_A -e "let A0 = 2" -o own/theirs.zarn
expect_status 1
expect_line 'Can'"'"'t create file "own/theirs.zarn": Permission denied' "$ERR"
expect_eq "$(cat own/theirs.zarn)" "let A0 = 1"
expect_eq "$(stat -c %u own/theirs.zarn)" "0"

mkdir shared
chmod 1777 shared
mkdir victim
chown $USER_A:$USER_A victim
printf 'precious\n' > victim/precious
chown $USER_A:$USER_A victim/precious

case_named "a link another user left in a shared folder is not followed"
as_shell $USER_B "ln -s ../victim/precious shared/sheet.zarn"
as $USER_A -e "let A0 = 2" -o shared/sheet.zarn
expect_status 1
expect_line 'Can'"'"'t create file "shared/sheet.zarn": Permission denied' "$ERR"
expect_eq "$(cat victim/precious)" "precious"
[ -L shared/sheet.zarn ] || fail "the other user's link was replaced"

case_named "a backup name another user took in a shared folder is not written through"
as_shell $USER_A "printf 'let A0 = 1\n' > shared/mine.zarn"
as_shell $USER_B "ln -s ../victim/precious 'shared/#mine.zarn~'"
as $USER_A -e "let A0 = 2" -o shared/mine.zarn
expect_status 1
expect_line "Could not create backup copy, Save anyhow?: (y,n)" "$ERR"
expect_eq "$(cat victim/precious)" "precious"
expect_eq "$(cat shared/mine.zarn)" "let A0 = 1"

case_named "another user's file in a shared folder is not replaced, even a writable one"
as_shell $USER_B "printf 'let A0 = 1\n' > shared/open.zarn; chmod 666 shared/open.zarn"
as $USER_A -e "let A0 = 2" -o shared/open.zarn
expect_status 1
expect_line 'Can'"'"'t create file "shared/open.zarn": Operation not permitted' "$ERR"
expect_eq "$(cat shared/open.zarn)" "let A0 = 1"
expect_no_file "shared/#open.zarn~"

case_named "the user's own files and links in a shared folder are saved as anywhere"
as_shell $USER_B "rm 'shared/#mine.zarn~'"
as_shell $USER_A "ln -s mine.zarn shared/my-link.zarn"
as $USER_A -e "let A0 = 4" -o shared/my-link.zarn
expect_status 0
expect_line "let A0 = 4" "$(cat shared/mine.zarn)"
as $USER_A -e "let A0 = 5" -o shared/new.zarn
expect_status 0
expect_eq "$(stat -c %u shared/new.zarn)" "$USER_A"
expect_eq "$(names shared)" "#mine.zarn~ mine.zarn my-link.zarn new.zarn open.zarn sheet.zarn "

finish
