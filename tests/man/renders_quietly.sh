# Renders a manual page with every groff warning on; fails on any message.
GROFF=$1
PAGE=$2
MESSAGES=$("$GROFF" -man -Tutf8 -ww -z "$PAGE" 2>&1) || { echo "groff failed on $PAGE" >&2; exit 1; }
if [ -n "$MESSAGES" ]; then
  printf '%s\n' "$MESSAGES" >&2
  exit 1
fi
