#!/usr/bin/env bash
# The reference host against the simulated host: every example job in
# buffers of 4096 bytes and of one byte gives the same filtered stream, and
# so do jobs that need the host's unit, the empty buffers at the job's end
# and a control command that defines a pair; the status page's command
# lines, the bytes held at the end of an unfinished job and a job left
# unfiltered agree too; a failure is one line and exit 1.
# Usage: compare_with_bcfilt_host.sh REFERENCE_HOST BCFILT_HOST LIBRARY EXAMPLES_DIR [EMULATOR...]
set -u
reference=$1 simulated=$2 library=$3 examples=$4
shift 4
emulator=("$@") # e.g. qemu-ppc -L /usr/powerpc-linux-gnu; empty natively
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
esc=$'\x1b'

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run_both NAME JOB [OPTIONS...]: both hosts with the same options; the
# streams in NAME.ref and NAME.sim, standard error in NAME.*.err, the exit
# status in NAME.*.status.
run_both() {
  local name=$1 job=$2
  shift 2
  "${emulator[@]}" "$reference" "$@" "$library" "$job" "$work/$name.ref" 2> "$work/$name.ref.err"
  echo $? > "$work/$name.ref.status"
  "${emulator[@]}" "$simulated" --library "$library" "$@" -o "$work/$name.sim" "$job" \
    2> "$work/$name.sim.err"
  echo $? > "$work/$name.sim.status"
}
expect_status() { # NAME HOST STATUS
  [ "$(cat "$work/$1.$2.status")" = "$3" ] ||
    fail "$1: $2 exit status $(cat "$work/$1.$2.status"), not $3: $(cat "$work/$1.$2.err")"
}
# compare NAME JOB [OPTIONS...]: the same stream from both, exit status 0.
compare() {
  run_both "$@"
  expect_status "$1" ref 0
  expect_status "$1" sim 0
  cmp -s "$work/$1.ref" "$work/$1.sim" ||
    fail "$1: the reference host's stream differs from bcfilt-host's: $(cmp "$work/$1.ref" "$work/$1.sim" 2>&1)"
}
quiet() { [ ! -s "$work/$1.ref.err" ] || fail "$1: the reference host said: $(cat "$work/$1.ref.err")"; }
held() { sed -n 's/.*still held \([0-9]*\) byte.*/\1/p' "$1"; }

# Every example, in both buffer sizes.
runs=0
for job in "$examples"/*.pcl; do
  for size in 4096 1; do
    name="$(basename "$job" .pcl)-$size"
    compare "$name" "$job" --buffer-size "$size"
    quiet "$name"
    runs=$((runs + 1))
  done
done
[ "$runs" -ge 12 ] || fail "only $runs runs: no examples in $examples?"
first=$(ls "$examples"/*.pcl | head -n 1)

# A module size in the host's unit (slot 21: inch).
printf '%s' "${esc}E^/^BARC 102,0.02,1,40,3,2;HELLO~END;EXIT;" > "$work/unit.pcl"
compare unit "$work/unit.pcl"
quiet unit

# A pair defined by the control command; the job ends in the first bytes of
# its find string, which only the empty buffer at the end passes on.
printf '%s' "Order [C39]4711-A${esc}(s3T shipped [C3" > "$work/pair.pcl"
compare pair "$work/pair.pcl" --control '2;' --control "F,1,'[C39]';" --control "R,1,'?(s9012T';"
quiet pair
tail -c 3 "$work/pair.ref" | grep -qF '[C3' || fail "pair: the held '[C3' did not come at the end"

# 2000 symbols in one buffer draw more than one call's output buffer: the
# rest comes with empty buffers, more than one.
for _ in $(seq 2000); do printf '%s' "${esc}(s9012T*ABC123*${esc}(s3T"; done > "$work/symbols.pcl"
compare symbols "$work/symbols.pcl" --buffer-size 262144
quiet symbols
[ "$(stat -c %s "$work/symbols.ref")" -gt 1500000 ] ||
  fail "symbols: only $(stat -c %s "$work/symbols.ref") bytes came back"

# The status page (slot 11): the same command lines, in order.
compare status "$first" --control '2;' --control 'P;'
"${emulator[@]}" "$simulated" --library "$library" --control '2;' --control 'P;' \
  --status-page "$work/status.lines" -o /dev/null "$first"
sed -n 's/^host: //p' "$work/status.ref.err" > "$work/status.ref.lines"
[ -s "$work/status.lines" ] || fail "status: bcfilt-host wrote no status page"
cmp -s "$work/status.ref.lines" "$work/status.lines" ||
  fail "status: the status page's lines differ: $(diff "$work/status.ref.lines" "$work/status.lines" | head -n 5)"

# A job that ends inside a string: both say how many bytes the plug-in holds.
printf '%s' "^/^TEXT 'never closed" > "$work/open.pcl"
compare open "$work/open.pcl"
[ "$(held "$work/open.ref.err")" = 12 ] ||
  fail "open: the reference host did not say 12 bytes were held: $(cat "$work/open.ref.err")"
[ "$(held "$work/open.ref.err")" = "$(held "$work/open.sim.err")" ] ||
  fail "open: held $(held "$work/open.ref.err") bytes, bcfilt-host says $(held "$work/open.sim.err")"

# No filter registered (letter E alone): the job passes unchanged.
compare unregistered "$first" --control 'E;'
cmp -s "$work/unregistered.ref" "$first" || fail "unregistered: the job did not pass unchanged"

# Failures: one line, exit 1.
one_line_failure() { # NAME
  expect_status "$1" ref 1
  [ "$(wc -l < "$work/$1.ref.err")" = 1 ] || fail "$1: not one line: $(cat "$work/$1.ref.err")"
}
"${emulator[@]}" "$reference" "$work/missing.so" "$first" > /dev/null 2> "$work/no_library.ref.err"
echo $? > "$work/no_library.ref.status"
one_line_failure no_library
run_both no_job "$work/missing.pcl"
one_line_failure no_job

if [ "$failures" -ne 0 ]; then
  echo "reference_host: $failures failures"
  exit 1
fi
echo "reference_host: $runs example runs and 6 more jobs agree with bcfilt-host; failures are one line"
