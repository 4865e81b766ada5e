#!/usr/bin/env bash
# The job report in a real browser: bcfilt-host --report on every example
# job and on a job with messages, a symbol no decoder here reads and markup
# in its data; headless Chromium lays each report out and runs
# report_check.js on a copy of it (one table row per symbol the verify table
# lists, with its text and position; each outline where the table puts the
# symbol, over its bars; each message's outline on its frame; the job's
# markup shown as text), then takes a screenshot of each report into
# ARTIFACTS. A copy whose outlines are moved must fail the check.
# Skips (77) when Chromium is not installed, except on CI.
# Usage: report_browser.sh BCFILT_HOST SOURCE_DIR ARTIFACTS
set -u
host=$(realpath "$1")
source_dir=$(realpath "$2")
artifacts=$3
check_script="$source_dir/tests/scripts/report_check.js"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

browser=${CHROMIUM:-$(command -v chromium || true)}
if [ -z "$browser" ]; then
  if [ "${CI:-}" = true ]; then
    echo "report_browser: chromium is not installed (tools/setup.sh installs it)"
    exit 1
  fi
  echo "report_browser: skipped: chromium is not installed (tools/setup.sh installs it)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"

# Headless, offline, a fresh profile each time; as root (a container) only
# without the sandbox.
chromium_run() {
  local flags=(--headless --disable-gpu --disable-dev-shm-usage --no-first-run
    --disable-background-networking --disable-component-update --disable-sync
    --hide-scrollbars --window-size=1600,1200 --user-data-dir="$(mktemp -d -p "$work")")
  if [ "$(id -u)" = 0 ]; then flags+=(--no-sandbox); fi
  timeout 60 "$browser" "${flags[@]}" "$@" 2>> "$work/chromium.log"
}

# check NAME REPORT TABLE: the findings of report_check.js on REPORT.
check() {
  local page="$work/$1-check.html"
  {
    cat "$2"
    printf '<script data-check="1">const verifyTable = atob("%s");</script>\n' "$(base64 -w0 < "$3")"
    printf '<script data-check="1">\n'
    cat "$check_script"
    printf '</script>\n'
  } > "$page"
  chromium_run --virtual-time-budget=10000 --dump-dom "file://$page" |
    sed -n '/<pre id="report-check">/,/<\/pre>/p' |
    sed -e 's/<pre id="report-check">//' -e 's/<\/pre>.*//' \
      -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e 's/&amp;/\&/g'
}

# A plain Code 39 symbol, a refused one (its message on the page), a
# Code 128 symbol and a message of the job's own whose bytes are markup, an
# MSI Plessey symbol (no decoder here reads it) and a second page.
esc=$'\033'
{
  printf '%s\r\n' "${esc}E${esc}*p300x300Y${esc}(s24672TABC-123"
  printf '%s\r\n' "${esc}*p300x900Y${esc}(s24672T*A*"
  printf '%s\r\n' "${esc}*p300x1500Y${esc}(s24700T<script>window.pwned=1</script>"
  printf '%s' "${esc}(s0p12h10v0s0b4099T^/^MAP 1,6.5;NOTE '<img src=x onerror=\"window.pwned=2\">',6;EXIT;"
  printf '%s\r\n' "${esc}*p300x2400Y${esc}(s24760T12345"
  printf '%s\f' "${esc}(s0p12h10v0s0b4099T"
  printf '%s\r\n' "${esc}*p300x300Y${esc}(s24680Tbcfilt"
} > "$work/messages.pcl"

start=$SECONDS
jobs=("$source_dir"/examples/*.pcl "$work/messages.pcl")
for job in "${jobs[@]}"; do
  name=$(basename "$job" .pcl)
  "$host" --dpi 300 -o "$work/$name.out" --report "$work/$name.html" "$job" \
    > "$work/$name.table" 2> "$work/$name.err"
  status=$?
  # 0, or the exit statuses of --verify's findings; the checks tell more.
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ] && [ "$status" -ne 4 ]; then
    fail "$name: bcfilt-host exited $status: $(cat "$work/$name.err")"
    continue
  fi
  check "$name" "$work/$name.html" "$work/$name.table" > "$work/$name.found"
  if ! grep -q '^checked ' "$work/$name.found"; then
    fail "$name: the check did not run in the browser: $(tail -3 "$work/chromium.log")"
  elif grep -q '^FAIL' "$work/$name.found"; then
    fail "$name:"$'\n'"$(grep '^FAIL' "$work/$name.found")"
  else
    echo "report_browser: $name: $(grep '^checked ' "$work/$name.found") ($(wc -c < "$work/$name.html") bytes)"
  fi
  chromium_run --screenshot="$artifacts/report-$name.png" "file://$work/$name.html" > /dev/null
  [ -s "$artifacts/report-$name.png" ] || fail "$name: no screenshot"
done

# The job with messages: each kind of finding is there.
grep -q '^checked 3 symbols, 2 messages, 2 pages' "$work/messages.found" ||
  fail "messages: $(grep '^checked' "$work/messages.found")"
grep -q 'class="unchecked"' "$work/messages.html" || fail "messages: the MSI Plessey symbol is not listed"

# The check sees outlines that are off their symbols.
sed 's/<svg viewBox="0 0 8.5000 11.0000"/<svg viewBox="0 0 8.4000 11.0000"/' \
  "$work/invoice.html" > "$work/moved.html"
cmp -s "$work/moved.html" "$work/invoice.html" && fail "moved: no outline was moved"
check moved "$work/moved.html" "$work/invoice.table" > "$work/moved.found"
grep -q '^FAIL row 1 .* outlined at' "$work/moved.found" ||
  fail "moved outlines passed the check: $(cat "$work/moved.found")"

echo "report_browser: ${#jobs[@]} reports in $((SECONDS - start)) s; screenshots in $artifacts/"
if [ "$failures" -ne 0 ]; then
  echo "report_browser: $failures failures"
  exit 1
fi
echo "report_browser: all passed"
