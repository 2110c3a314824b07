#!/usr/bin/env bash
# The job array on a real one-node Slurm cluster (as root, with slurm-wlm and munge):
#   1. six short programmes (WAV and MP3 in; WAV, FLAC, MP3 and Opus out) through a 3-task array
#      with sbatch --wait: every output delivered (measured again: within 0.1 LU of its target,
#      true peak at or under its ceiling), the merged summary has six rows, each task has a log;
#   2. a long programme added, its task cancelled with scancel while it renders: no output and no
#      pending file for it, the other outputs untouched; submitted again with --skip-done, only
#      the long programme is rendered.
# Usage: slurm-array-test.sh RENDERER CLUSTER_TOOL WORK_DIR
set -euo pipefail

render=$(realpath "$1")
tool=$(realpath "$2")
work=$3
here=$(cd "$(dirname "$0")" && pwd)
deploy="$here/../../deploy/slurm"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step() {
    echo "--- $(date -u +%T) $*"
}

[ "$(id -u)" -eq 0 ] || fail "the cluster test needs root (it starts munged, slurmctld and slurmd)"
rm -rf "$work"
mkdir -p "$work/in" "$work/out" "$work/logs"
cd "$work"
state=$(mktemp -d /tmp/tavrinq7s-slurm-test.XXXXXX)
rmdir "$state"
trap '"$deploy/local-cluster.sh" stop "$state"' EXIT

step "starting the cluster"
"$deploy/local-cluster.sh" start "$state" || fail "the one-node cluster did not start (reason above)"
export SLURM_CONF="$state/slurm.conf"
export TAVRINQ7S_RENDER="$render"
export TAVRINQ7S_PRESET_DIR="$work/presets"

step "writing the fixtures"
"$tool" programmes in 6 8 14 27
printf 'input\toutput\ttarget\tceiling\n' > manifest.tsv
printf 'in/prog-000.wav\tout/p0.wav\t\t\n' >> manifest.tsv
printf 'in/prog-001.wav\tout/p1.flac\t\t\n' >> manifest.tsv
printf 'in/prog-002.mp3\tout/p2.mp3\t\t\n' >> manifest.tsv
printf 'in/prog-003.wav\tout/p3.opus\t\t\n' >> manifest.tsv
printf 'in/prog-004.wav\tout/p4.flac\t-23\t-2\n' >> manifest.tsv
printf 'in/prog-005.mp3\tout/p5.wav\t\t\n' >> manifest.tsv

step "submitting the 3-task array"
start=$(date +%s%N)
job=$(sbatch --parsable --wait --array=0-2 --cpus-per-task=1 "$deploy/deliver.sbatch" manifest.tsv --target -16 --ceiling -1) \
    || { cat logs/* >&2 || true; fail "the array job failed"; }
echo "array job $job: $(( ($(date +%s%N) - start) / 1000000 )) ms from submission to the end of its last task"
for task in 0 1 2; do
    [ -s "logs/deliver-${job}_$task.log" ] || fail "no log for task $task"
done

step "checking the outputs"
check_output() { # FILE TARGET CEILING
    local measured lufs peak
    measured=$("$tool" measure "$1") || fail "cannot measure $1"
    lufs=$(cut -f2 <<< "$measured")
    peak=$(cut -f3 <<< "$measured")
    echo "$1: $lufs LUFS (target $2), $peak dBTP (ceiling $3)"
    awk -v l="$lufs" -v t="$2" -v p="$peak" -v c="$3" 'BEGIN { exit !((l - t) <= 0.1 && (t - l) <= 0.1 && p <= c) }' \
        || fail "$1 is not delivered: $lufs LUFS against $2, $peak dBTP against $3"
}
for f in p0.wav p1.flac p2.mp3 p3.opus p5.wav; do
    check_output "out/$f" -16 -1
done
check_output out/p4.flac -23 -2

"$render" --summarize out > summary.tsv || fail "the summary reports a file not met or failed: $(cat summary.tsv)"
cat summary.tsv
[ "$(grep -c $'\tyes\t' summary.tsv)" -eq 6 ] || fail "the merged summary does not have six met rows"
[ "$(wc -l < summary.tsv)" -eq 8 ] || fail "the merged summary is not a header, six rows and the totals"
grep -q $'^total\t6 files\t.*\t6 met\t0 not met, 0 failed\t' summary.tsv || fail "the totals line is wrong"

step "cancelling the task that renders a long programme"
"$tool" programmes long 1 240 240 3
printf 'long/prog-000.wav\tout/long.wav\t\t\n' >> manifest.tsv # row 6: task 0 of 3
before=$(stat -c '%n %s %Y %i' out/p*)
job=$(sbatch --parsable --array=0-2 --cpus-per-task=1 "$deploy/deliver.sbatch" manifest.tsv --target -16 --ceiling -1)
for _ in $(seq 600); do
    compgen -G 'out/.long_temp*' > /dev/null && break
    sleep 0.1
done
compgen -G 'out/.long_temp*' > /dev/null || fail "the long programme's render did not start"
scancel "${job}_0"
for _ in $(seq 300); do
    [ -z "$(squeue -h -j "$job" 2> /dev/null)" ] && break
    sleep 0.2
done
[ -z "$(squeue -h -j "$job")" ] || fail "the array did not end after scancel"
cat "logs/deliver-${job}_0.log"
grep -q "stopped by SIGTERM" "logs/deliver-${job}_0.log" || fail "the cancelled task did not stop on SIGTERM"
[ ! -e out/long.wav ] || fail "the cancelled render left out/long.wav"
! compgen -G 'out/.long*' > /dev/null || fail "the cancelled render left a pending file: $(ls -a out)"
[ "$(stat -c '%n %s %Y %i' out/p*)" = "$before" ] || fail "the other outputs changed"

step "submitting again with --skip-done"
job=$(sbatch --parsable --wait --array=0-2 --cpus-per-task=1 "$deploy/deliver.sbatch" manifest.tsv --target -16 --ceiling -1) \
    || { cat logs/* >&2 || true; fail "the second array job failed"; }
check_output out/long.wav -16 -1
[ "$(stat -c '%n %s %Y %i' out/p*)" = "$before" ] || fail "--skip-done rendered a delivered output again"
[ "$(cat logs/deliver-"${job}"_*.log | grep -c ': skipped: ')" -eq 6 ] || fail "not every delivered row was skipped"
"$render" --summarize out > summary.tsv || fail "the final summary reports a file not met or failed"
grep -q $'^total\t7 files\t.*\t7 met\t' summary.tsv || fail "the final summary does not count seven met files"
step "passed"
