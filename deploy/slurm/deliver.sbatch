#!/usr/bin/env bash
# One shard of a manifest per array task:
#
#   mkdir -p logs
#   sbatch --array=0-$((N-1))%LIMIT deploy/slurm/deliver.sbatch MANIFEST [renderer options...]
#
# Task K of N renders rows K, K+N, K+2N... (--shard K/N) with --skip-done, so a task that is
# submitted again renders only what is not delivered yet. --jobs is the task's CPUs. Each task
# writes its log to logs/deliver-JOB_TASK.log and its summary to summaries/shard-K.tsv (the
# folder TAVRINQ7S_SUMMARY_DIR, beside the manifest by default). To submit some tasks of an
# N-shard split again (--array=3,7), give the split's size: --export=ALL,TAVRINQ7S_SHARDS=N.
# The renderer is TAVRINQ7S_RENDER (default: tavrinq7s-render on PATH).
#SBATCH --job-name=tavrinq7s-deliver
#SBATCH --cpus-per-task=2
#SBATCH --output=logs/deliver-%A_%a.log
set -euo pipefail

manifest=${1:?usage: sbatch --array=0-N-1 deliver.sbatch MANIFEST [renderer options...]}
shift
task=${SLURM_ARRAY_TASK_ID:?submit as an array job: sbatch --array=0-N-1}
shards=${TAVRINQ7S_SHARDS:-${SLURM_ARRAY_TASK_COUNT:?}}
jobs=${SLURM_CPUS_PER_TASK:-1}
render=${TAVRINQ7S_RENDER:-tavrinq7s-render}
summaries=${TAVRINQ7S_SUMMARY_DIR:-$(dirname "$manifest")/summaries}
mkdir -p "$summaries"

echo "shard $task/$shards of $manifest on $(hostname -s), $jobs jobs, from $(date -u +%FT%TZ)"
status=0
"$render" --manifest "$manifest" --shard "$task/$shards" --skip-done --jobs "$jobs" \
    --summary "$summaries/shard-$task.tsv" "$@" || status=$?
echo "shard $task/$shards ended $(date -u +%FT%TZ) with status $status"
exit "$status"
