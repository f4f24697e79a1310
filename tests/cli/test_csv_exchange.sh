# CSV numbers both ways between plexa-batch, Python and Gnumeric: a fixed sample of
# 3000 doubles each way must arrive unchanged. The long run (10^5 values, any seed)
# is scripts/csv-exchange-check by hand.
command -v python3 >/dev/null 2>&1 || { echo "python3 not installed" >&2; exit 77; }
command -v ssconvert >/dev/null 2>&1 || { echo "ssconvert not installed" >&2; exit 77; }
exec python3 "$CLI_DIR/../../scripts/csv-exchange-check" "$1" 3000 27
