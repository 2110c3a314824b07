#!/usr/bin/env bash
# A one-node Slurm cluster on this machine, for tests and for trying the job array out.
#
#   deploy/slurm/local-cluster.sh start [STATE_DIR]   start munged, slurmctld and slurmd
#   deploy/slurm/local-cluster.sh stop  [STATE_DIR]   stop them, by the process ids start recorded
#
# Needs root and Debian's slurm-wlm and munge. Everything lives in STATE_DIR (default
# /tmp/tavrinq7s-slurm): configuration, munge key and socket, spool, logs and the pids; nothing in
# /etc is changed. Point Slurm's commands at the cluster with: export SLURM_CONF=STATE_DIR/slurm.conf
# The ports are TAVRINQ7S_SLURMCTLD_PORT (default 6817) and TAVRINQ7S_SLURMD_PORT (default 6818).
set -euo pipefail

command=${1:-}
state=$(realpath -m "${2:-/tmp/tavrinq7s-slurm}")
host=$(hostname -s)

fail() {
    echo "local-cluster: $*" >&2
    exit 1
}

# The last lines of the daemons' logs, to say why the cluster did not come up.
show_logs() {
    for log in "$state"/munged.log "$state"/slurmctld.log "$state"/slurmd.log; do
        [ -f "$log" ] && { echo "--- $log" >&2; tail -n 15 "$log" >&2; }
    done
    return 0
}

write_config() {
    local cpus memory_mb
    cpus=$(nproc)
    memory_mb=$(awk '/^MemTotal:/ { print int($2 / 1024 * 0.9) }' /proc/meminfo)
    cat > "$state/slurm.conf" <<CONF
ClusterName=tavrinq7s
SlurmctldHost=$host
SlurmctldPort=${TAVRINQ7S_SLURMCTLD_PORT:-6817}
SlurmdPort=${TAVRINQ7S_SLURMD_PORT:-6818}
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$state/munge/munge.socket
CredType=cred/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
MpiDefault=none
ReturnToService=2
KillWait=10
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
StateSaveLocation=$state/slurmctld
SlurmdSpoolDir=$state/slurmd
SlurmctldPidFile=$state/slurmctld.pid
SlurmdPidFile=$state/slurmd.pid
SlurmctldLogFile=$state/slurmctld.log
SlurmdLogFile=$state/slurmd.log
NodeName=$host CPUs=$cpus RealMemory=$memory_mb State=UNKNOWN
PartitionName=main Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
    cat > "$state/cgroup.conf" <<CONF
CgroupPlugin=cgroup/v1
IgnoreSystemd=yes
CONF
}

start() {
    [ "$(id -u)" -eq 0 ] || fail "needs root (the daemons run as root)"
    for tool in munged slurmctld slurmd sinfo; do
        command -v "$tool" > /dev/null || fail "$tool not found: install slurm-wlm and munge"
    done
    if [ -f "$state/pids" ]; then
        fail "a cluster recorded in $state/pids may still run: stop it first"
    fi
    rm -rf "$state"
    mkdir -p "$state/munge" "$state/slurmctld" "$state/slurmd"
    chmod 700 "$state" "$state/munge"
    dd if=/dev/urandom of="$state/munge/munge.key" bs=1024 count=1 status=none
    chmod 400 "$state/munge/munge.key"
    write_config
    export SLURM_CONF="$state/slurm.conf"

    munged --foreground --force --key-file="$state/munge/munge.key" --socket="$state/munge/munge.socket" \
        --pid-file="$state/munge/munged.pid" --seed-file="$state/munge/munge.seed" --log-file="$state/munged.log" \
        < /dev/null > "$state/munged.out" 2>&1 &
    echo "$! munged" >> "$state/pids"
    for _ in $(seq 50); do [ -S "$state/munge/munge.socket" ] && break; sleep 0.1; done
    [ -S "$state/munge/munge.socket" ] || { show_logs; stop; fail "munged did not start"; }

    slurmctld -D -i -f "$SLURM_CONF" < /dev/null > "$state/slurmctld.out" 2>&1 &
    echo "$! slurmctld" >> "$state/pids"
    slurmd -D -f "$SLURM_CONF" < /dev/null > "$state/slurmd.out" 2>&1 &
    echo "$! slurmd" >> "$state/pids"

    local node=""
    for _ in $(seq 60); do
        node=$(sinfo -h -N -o '%T' 2> /dev/null | head -n 1 || true)
        [ "$node" = idle ] && break
        sleep 0.5
    done
    if [ "$node" != idle ]; then
        show_logs
        cat "$state"/slurmctld.out "$state"/slurmd.out >&2 2> /dev/null || true
        stop
        fail "the node did not become idle (state: '${node:-no answer}')"
    fi
    echo "local-cluster: node $host idle; export SLURM_CONF=$SLURM_CONF"
}

# Cancels what still runs, then stops the daemons by the pids start recorded (slurmd and
# slurmctld first, munged last), killing what does not stop within 10 s.
stop() {
    [ -f "$state/pids" ] || { echo "local-cluster: nothing recorded in $state"; return 0; }
    if [ -f "$state/slurm.conf" ]; then
        SLURM_CONF="$state/slurm.conf" timeout 10 scancel --full --user=root 2> /dev/null || true
        sleep 1
    fi
    local pid name
    while read -r pid name; do
        # Only the process start recorded: the pid still runs that daemon.
        [ "$(cat "/proc/$pid/comm" 2> /dev/null)" = "$name" ] || continue
        kill -TERM "$pid" 2> /dev/null || true
        for _ in $(seq 100); do [ "$(cat "/proc/$pid/comm" 2> /dev/null)" = "$name" ] || break; sleep 0.1; done
        [ "$(cat "/proc/$pid/comm" 2> /dev/null)" = "$name" ] && kill -KILL "$pid" 2> /dev/null || true
    done < <(tac "$state/pids")
    rm -f "$state/pids"
    echo "local-cluster: stopped"
}

case "$command" in
    start) start ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop [STATE_DIR]" >&2; exit 2 ;;
esac
