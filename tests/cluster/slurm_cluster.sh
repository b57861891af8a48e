#!/usr/bin/env bash
# Sourced by the Slurm tests: start_cluster DIR starts munge, slurmctld and
# slurmd for one node on loopback, their configuration and state in DIR;
# stop_cluster stops them. Needs root (the daemons run as the caller).
start_cluster() {
    local dir=$1 port
    mkdir -p "$dir"/{state,spool,log,munge}
    chmod 700 "$dir/munge"
    dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
    chmod 400 "$dir/munge/munge.key"
    munged --key-file="$dir/munge/munge.key" --socket="$dir/munge/munge.sock" \
        --pid-file="$dir/munge/munged.pid" --log-file="$dir/munge/munged.log" \
        --seed-file="$dir/munge/munged.seed" --force
    # Free ports on loopback, far from the usual 6817/6818.
    port=$((20000 + RANDOM % 20000))
    local cpus
    cpus=$(nproc)
    cat >"$dir/slurm.conf" <<CONF
ClusterName=vexmira-test
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=$(id -un)
SlurmdUser=$(id -un)
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.sock
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
ReturnToService=2
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SlurmctldTimeout=30
SlurmdTimeout=30
InactiveLimit=0
MinJobAge=300
KillWait=5
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=localhost Default=YES MaxTime=INFINITE State=UP OverSubscribe=FORCE:8
CONF
    export SLURM_CONF=$dir/slurm.conf
    slurmctld -i
    slurmd -N localhost
    local waited=0
    until sinfo -h -o '%T' 2>/dev/null | grep -qE '^(idle|mixed|allocated)'; do
        sleep 0.5
        waited=$((waited + 1))
        if [ "$waited" -gt 60 ]; then
            echo "FAIL: the Slurm node did not come up in 30 s" >&2
            tail -5 "$dir/log/slurmctld.log" "$dir/log/slurmd.log" >&2 || true
            return 1
        fi
    done
}

stop_cluster() {
    local dir=$1 pid
    for f in slurmd.pid slurmctld.pid munge/munged.pid; do
        if [ -f "$dir/$f" ]; then
            pid=$(cat "$dir/$f")
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        fi
    done
}
