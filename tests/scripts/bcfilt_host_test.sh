#!/usr/bin/env bash
# bcfilt-host as a command-line tool: option forms, standard output, the
# checks made before the job runs, warnings, and the verify table when a
# file cannot be written late.
# Usage: bcfilt_host_test.sh BCFILT_HOST
set -u
host=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
esc=$'\x1b'

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME ARGS...: runs bcfilt-host, keeps its status, output and errors.
run() {
  local name=$1
  shift
  "$host" "$@" > "$work/$name.out" 2> "$work/$name.err"
  echo $? > "$work/$name.status"
}
status() { cat "$work/$1.status"; }
expect_status() { [ "$(status "$1")" = "$2" ] || fail "$1: exit status $(status "$1"), not $2: $(cat "$work/$1.err")"; }
expect_err() { grep -qF -- "$2" "$work/$1.err" || fail "$1: no '$2' on standard error: $(cat "$work/$1.err")"; }
expect_no_err() { ! grep -qF -- "$2" "$work/$1.err" || fail "$1: '$2' on standard error"; }
expect_out() { grep -qF -- "$2" "$work/$1.out" || fail "$1: no '$2' on standard output: $(head -c 300 "$work/$1.out")"; }
# One line on standard error, and nothing written.
expect_one_line() { [ "$(wc -l < "$work/$1.err")" = 1 ] || fail "$1: not one line: $(cat "$work/$1.err")"; }

printf '%s' "${esc}E${esc}*p300x300Y${esc}(s24672TABC-123"$'\r\n'"${esc}(s0p12h10v0s0b4099Tplain text"$'\r\n' > "$work/job.pcl"

# Option forms: --name=value, '--', '-o -'.
run spaced --buffer-size 7 -o "$work/spaced.pcl" "$work/job.pcl"
run equals --buffer-size=7 --output="$work/equals.pcl" "$work/job.pcl"
expect_status spaced 0
expect_status equals 0
cmp -s "$work/spaced.pcl" "$work/equals.pcl" || fail "--name=value differs from --name value"
run dash -o - "$work/job.pcl"
cmp -s "$work/dash.out" "$work/spaced.pcl" || fail "-o - is not standard output"
cp "$work/job.pcl" "$work/-job.pcl"
(cd "$work" && "$host" -o after.pcl -- -job.pcl) || fail "-- does not end the options"
cmp -s "$work/after.pcl" "$work/spaced.pcl" || fail "the job after -- was not filtered"
run flag_value --verify=yes "$work/job.pcl"
if "$host" --help | grep -q -- '--verify'; then
  expect_status flag_value 2
  expect_err flag_value "--verify takes no value"
fi
"$host" --help | grep -qF -- "--control TEXT" || fail "--help lacks --control"

# Checked before the job runs: one line, exit 1, nothing written.
mkdir "$work/dir"
touch "$work/file"
run job_dir -o "$work/never.pcl" "$work/dir"
expect_status job_dir 1
expect_err job_dir "cannot read job $work/dir: it is a directory"
expect_one_line job_dir
[ ! -e "$work/never.pcl" ] || fail "job_dir: the output was written"
run job_missing "$work/missing.pcl"
expect_status job_missing 1
expect_err job_missing "cannot read job $work/missing.pcl: No such file or directory"
expect_one_line job_missing
run out_dir -o "$work/dir" "$work/job.pcl"
expect_status out_dir 1
expect_err out_dir "cannot write the filtered stream to $work/dir: it is a directory"
expect_one_line out_dir
run out_below_file -o "$work/file/out.pcl" "$work/job.pcl"
expect_status out_below_file 1
expect_err out_below_file "cannot write the filtered stream to $work/file/out.pcl: Not a directory"
expect_one_line out_below_file
run status_dir --status-page "$work/dir" "$work/job.pcl"
expect_status status_dir 1
expect_one_line status_dir

# Written late: the failure is reported, exit 1.
run out_full -o /dev/full "$work/job.pcl"
expect_status out_full 1
expect_err out_full "cannot write the filtered stream to /dev/full: No space left on device"

# Control commands: an unknown letter warns; the filter not registered
# warns, and then (only then) the job passes unfiltered.
run known --control '2;' --control ' e;' --control 'F,1,"x";' -o "$work/known.pcl" "$work/job.pcl"
expect_status known 0
expect_no_err known "warning"
run unknown --control '2;' --control 'X;' -o "$work/unknown.pcl" "$work/job.pcl"
expect_err unknown "warning: --control 'X;': 'X' is not a control letter"
expect_no_err unknown "passes unfiltered"
cmp -s "$work/unknown.pcl" "$work/spaced.pcl" || fail "unknown: the job was not filtered"
run unregistered --control 'E;' -o "$work/unregistered.pcl" "$work/job.pcl"
expect_status unregistered 0
expect_err unregistered "the plug-in did not register its filter"
cmp -s "$work/unregistered.pcl" "$work/job.pcl" || fail "unregistered: the job did not pass unfiltered"
run declined --memory refused -o "$work/declined.pcl" "$work/job.pcl"
expect_status declined 0
expect_err declined "the plug-in declined to start: the work memory was refused"
cmp -s "$work/declined.pcl" "$work/job.pcl" || fail "declined: the job did not pass unfiltered"
run registered -o "$work/registered.pcl" "$work/job.pcl"
expect_no_err registered "unfiltered"

if "$host" --help | grep -q -- '--pages'; then
  run pages_file --pages "$work/file" "$work/job.pcl"
  expect_status pages_file 1
  expect_err pages_file "cannot write pages to $work/file"
  expect_one_line pages_file
  run pages_below_file --pages "$work/file/pages" -o "$work/pages.pcl" "$work/job.pcl"
  expect_status pages_below_file 1
  expect_one_line pages_below_file

  # The verify table is printed although the stream or the pages fail.
  run table_full --verify --dpi 150 -o /dev/full "$work/job.pcl"
  expect_status table_full 1
  expect_out table_full '"ABC-123"'
  # On the paper: PCL's origin a quarter inch in (38 pixels at 150 dpi) and
  # half an inch down.
  expect_out table_full '   1  Code39           ]A0   1.253   1.100  "ABC-123"'
  expect_out table_full "1 symbol drawn, 1 decoded"
  mkdir -p "$work/pages/page-001.png/in-the-way"
  run table_pages --verify --dpi 150 --pages "$work/pages" -o "$work/out.pcl" "$work/job.pcl"
  expect_status table_pages 1
  expect_err table_pages "cannot write pages to $work/pages"
  expect_out table_pages "1 symbol drawn, 1 decoded"

  # Pages streamed on any number of threads: the same table, page files and
  # report; page files of a longer earlier job removed. The progress line
  # only on a terminal.
  for ((i = 0; i < 5; ++i)); do cat "$work/job.pcl"; printf '\f'; done > "$work/five.pcl"
  mkdir -p "$work/threads-1" "$work/threads-4"
  touch "$work/threads-1/page-009.png" "$work/threads-1/page-9.png"
  run threads_1 -j 1 --verify --dpi 100 --pages "$work/threads-1" --report "$work/threads-1.html" \
    -o /dev/null "$work/five.pcl"
  run threads_4 --jobs=4 --verify --dpi 100 --pages "$work/threads-4" --report "$work/threads-4.html" \
    -o /dev/null "$work/five.pcl"
  expect_status threads_1 0
  expect_out threads_4 "5 symbols drawn, 5 decoded"
  cmp -s "$work/threads_1.out" "$work/threads_4.out" || fail "-j 4: another verify table than -j 1"
  cmp -s "$work/threads-1.html" "$work/threads-4.html" || fail "-j 4: another report than -j 1"
  for page in 001 002 003 004 005; do
    cmp -s "$work/threads-1/page-$page.png" "$work/threads-4/page-$page.png" ||
      fail "-j 4: page $page differs from -j 1"
  done
  [ ! -e "$work/threads-1/page-009.png" ] || fail "threads_1: an earlier page-009.png is left"
  [ -e "$work/threads-1/page-9.png" ] || fail "threads_1: page-9.png, no page file, was removed"
  [ "$(grep -o '<img' "$work/threads-4.html" | wc -l)" = 5 ] || fail "threads_4: not 5 pictures in the report"
  expect_no_err threads_4 "pages done"
  run threads_0 -j 0 "$work/job.pcl"
  expect_status threads_0 2
  if script -qec true /dev/null > /dev/null 2>&1; then
    script -qec "'$host' --verify --dpi 72 -o /dev/null '$work/five.pcl' > /dev/null" /dev/null \
      > "$work/terminal.err" 2>&1
    grep -qF "pages done" "$work/terminal.err" || fail "no progress line on a terminal"
    grep -qF "bytes filtered" "$work/terminal.err" || fail "the progress line shows no bytes filtered"
  fi

  # --paper: the sheet after a reset (A4 at 100 dpi: 827 x 1169 pixels, as
  # the PNG's header says); a job's page size command still changes it.
  png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'; }
  run paper_a4 --paper a4 --dpi 100 --pages "$work/a4" -o /dev/null "$work/job.pcl"
  expect_status paper_a4 0
  [ "$(png_size "$work/a4/page-001.png")" = 827x1169 ] ||
    fail "--paper a4: page of $(png_size "$work/a4/page-001.png") pixels"
  { printf '%s' "${esc}E${esc}&l3A"; tail -c +3 "$work/job.pcl"; } > "$work/legal.pcl"
  run paper_legal --paper a4 --dpi 100 --pages "$work/legal" -o /dev/null "$work/legal.pcl"
  [ "$(png_size "$work/legal/page-001.png")" = 850x1400 ] ||
    fail "ESC&l3A after --paper a4: page of $(png_size "$work/legal/page-001.png") pixels"
  run paper_unknown --paper tabloid "$work/job.pcl"
  expect_status paper_unknown 2
  expect_err paper_unknown "--paper takes letter, legal"

  # A renderer warning names the filtered stream's offset and the job's. The
  # symbol before the unknown command makes the two differ.
  printf '%s' "${esc}(s24672TAB"$'\r'"^/^FROB;EXIT;" > "$work/warn.pcl"
  frob=$(grep -bo FROB "$work/warn.pcl" | cut -d: -f1)
  run warn_bytes --pages "$work/warn-pages" --dpi 72 --buffer-size 1 -o "$work/warn.out" "$work/warn.pcl"
  expect_status warn_bytes 0
  filtered=$(grep -bo FROB "$work/warn.out" | cut -d: -f1)
  expect_err warn_bytes "host command 'FROB' at byte $filtered is not known; skipped (filtered stream byte $filtered, job byte"
  job_byte=$(sed -n 's/.*FROB.*job byte \([0-9]*\)).*/\1/p' "$work/warn_bytes.err")
  # The plug-in writes a keyword it does not know when its second letter
  # shows that it is none.
  [ "$job_byte" = $((frob + 1)) ] || fail "warn_bytes: job byte '$job_byte', FROB at $frob"
  run warn_buffer --pages "$work/warn-pages" --dpi 72 --buffer-size 4 -o "$work/warn.out" "$work/warn.pcl"
  first=$(( (frob + 1) / 4 * 4 ))
  expect_err warn_buffer "job bytes $first to $((first + 3)))"

  # A job that ends inside a string the plug-in holds: said on standard
  # error, and the verification fails; one that ends cleanly does not.
  printf '%s' "^/^TEXT 'never closed" > "$work/open.pcl"
  run open_string --verify --dpi 72 -o "$work/open.out" "$work/open.pcl"
  expect_status open_string 5
  expect_err open_string "the job ended while the plug-in still held 12 bytes of it"
  run closed_string --verify --dpi 150 -o "$work/closed.out" "$work/job.pcl"
  expect_status closed_string 0
  expect_no_err closed_string "still held"

  # --report: checked before the job runs; verifies as --verify does; the
  # report is written although the stream fails, and it carries the
  # warnings. tests/report/ and report_browser.sh check what it shows.
  run report_dir --report "$work/dir" -o "$work/report-dir.pcl" "$work/job.pcl"
  expect_status report_dir 1
  expect_err report_dir "cannot write the report to $work/dir: it is a directory"
  expect_one_line report_dir
  [ ! -s "$work/report-dir.pcl" ] || fail "report_dir: the job ran"
  run report_below_file --report "$work/file/report.html" "$work/job.pcl"
  expect_status report_below_file 1
  expect_err report_below_file "cannot write the report to $work/file/report.html: Not a directory"
  expect_one_line report_below_file
  run report_full --report="$work/full.html" --dpi 150 -o /dev/full "$work/job.pcl"
  expect_status report_full 1
  expect_out report_full "1 symbol drawn, 1 decoded"
  grep -qF '<p class="totals">1 symbol drawn, 1 decoded</p>' "$work/full.html" ||
    fail "report_full: no summary in the report"
  [ "$(tail -n 1 "$work/full.html")" = "</html>" ] || fail "report_full: the report is cut short"
  run report_open --report "$work/open.html" --dpi 72 -o "$work/open.out" "$work/open.pcl"
  expect_status report_open 5
  grep -qF "<li>the job ended while the plug-in still held 12 bytes of it" "$work/open.html" ||
    fail "report_open: the held bytes are not among the report's warnings"
  run report_warn --report "$work/warn.html" --dpi 72 -o "$work/warn.out" "$work/warn.pcl"
  grep -qF "<li>page renderer: host command &#39;FROB&#39; at byte $filtered is not known" \
    "$work/warn.html" || fail "report_warn: the renderer's warning is not in the report"
fi

if [ "$failures" -ne 0 ]; then
  echo "bcfilt_host_test: $failures failures"
  exit 1
fi
echo "bcfilt_host_test: all passed"
