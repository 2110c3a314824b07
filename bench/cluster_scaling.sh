#!/usr/bin/env bash
# The figures behind the README's "Scaling on paper" and the cluster note, measured on this
# machine (as root: it starts the one-node Slurm cluster of deploy/slurm/local-cluster.sh):
#   1. six short programmes (the cluster test's): a 3-task array against one --jobs 2 batch;
#   2. one core (taskset, --jobs 1) against --jobs 2 on the same eight corpus programmes,
#      with the bytes read and written per second of programme;
#   3. a 40-programme manifest through the array in 5 shards of 8 rows, summarised.
# Usage: bench/cluster_scaling.sh BUILD_DIR WORK_DIR
set -euo pipefail

build=$(realpath "$1")
work=$2
render="$build/tavrinq7s-render"
tool="$build/tavrin-cluster-tool"
deploy=$(cd "$(dirname "$0")/../deploy/slurm" && pwd)
mkdir -p "$work"
cd "$work"
rm -rf logs summaries out-* six corpus ./*.tsv
mkdir -p logs

now() { date +%s%N; }
# From the first task's start to the last task's end, by the task logs (sbatch --wait itself
# polls the controller at growing intervals and returns up to half a minute late).
span_of() { # JOB_ID
    cat logs/deliver-"$1"_*.log | awk '/^shard .* from / { t = $NF; gsub(/[-:TZ]/, " ", t); s = mktime(t); if (!a || s < a) a = s }
        /^shard .* ended / { t = $4; gsub(/[-:TZ]/, " ", t); e = mktime(t); if (e > b) b = e } END { print b - a }'
}
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }'; }

# A manifest of every programme in a folder, outputs into another in the given formats in turn.
manifest() { # IN_DIR OUT_DIR FORMATS...
    local in=$1 out=$2 i=0
    shift 2
    local formats=("$@")
    mkdir -p "$out"
    printf 'input\toutput\n'
    for f in "$in"/prog-*; do
        local name
        name=$(basename "${f%.*}")
        printf '%s\t%s/%s.%s\n' "$f" "$out" "$name" "${formats[$((i % ${#formats[@]}))]}"
        i=$((i + 1))
    done
}

state=$(mktemp -d /tmp/tavrinq7s-slurm-bench.XXXXXX)
rmdir "$state"
trap '"$deploy/local-cluster.sh" stop "$state"' EXIT
"$deploy/local-cluster.sh" start "$state"
export SLURM_CONF="$state/slurm.conf" TAVRINQ7S_RENDER="$render"

echo "== six short programmes"
"$tool" programmes six 6 8 14 27
manifest six out-six-jobs wav flac mp3 opus > six-jobs.tsv
manifest six out-six-array wav flac mp3 opus > six-array.tsv
t=$(now)
"$render" --quiet --manifest six-jobs.tsv --jobs 2 --target -16 --ceiling -1
echo "--jobs 2: $(seconds_since "$t") s"
t=$(now)
job=$(sbatch --parsable --wait --array=0-2 --cpus-per-task=1 "$deploy/deliver.sbatch" six-array.tsv --target -16 --ceiling -1)
echo "3-task array: $(seconds_since "$t") s to sbatch --wait's return, tasks from first start to last end $(span_of "$job") s"

echo "== corpus: 40 programmes of 30 to 150 s"
"$tool" programmes corpus 40 30 150 11
manifest corpus out-one wav > one.tsv
head -n 9 one.tsv > one8.tsv
manifest corpus out-two wav > two.tsv
head -n 9 two.tsv > two8.tsv
t=$(now)
taskset -c 0 "$render" --quiet --manifest one8.tsv --jobs 1 --target -16 --ceiling -1 || true
echo "one core, 8 programmes: $(seconds_since "$t") s"
t=$(now)
"$render" --quiet --manifest two8.tsv --jobs 2 --target -16 --ceiling -1 || true
echo "--jobs 2, 8 programmes: $(seconds_since "$t") s"
"$render" --summarize out-one > one8-summary.tsv || true

manifest corpus out-corpus mp3 wav flac opus m4a > corpus.tsv
t=$(now)
job=$(sbatch --parsable --wait --array=0-4 --cpus-per-task=1 "$deploy/deliver.sbatch" corpus.tsv --target -16 --ceiling -1) || true
echo "40 programmes, 5 shards of 8: $(seconds_since "$t") s to sbatch --wait's return, tasks $(span_of "$job") s"
"$render" --summarize out-corpus > corpus-summary.tsv || true
tail -n 1 corpus-summary.tsv
awk -F'\t' 'NR > 1 && $1 != "total" && $11 != "yes" { print "not met: " $1 ": " $12 }' corpus-summary.tsv
# Programme seconds, bytes in and out per pass, from the sidecars of the one-core run.
python3 - out-one <<'PY'
import json, os, sys, glob
seconds = read = written = 0.0
for path in glob.glob(os.path.join(sys.argv[1], "*.tavrinq7s.json")):
    s = json.load(open(path))
    r = s["report"]
    passes = len(r["delivery"]["passes"])
    seconds += r["durationSeconds"]
    read += s["input"]["bytes"] * passes
    written += s["output"]["bytes"] * passes
print(f"programme {seconds:.0f} s; read {read / seconds / 1e3:.0f} kB and written {written / seconds / 1e3:.0f} kB per second of programme")
PY
