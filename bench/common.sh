# Shared by bench/compare, bench/scaling and bench/plot (sourced, not run).
#
# FENJIE_BENCH_BUILD  the build directory (default build-bench in the
#                     repository), configured for Release with benchmarks
#                     on and tests off.
# FENJIE_BENCH_JOBS   how many compilers the build runs at once (default:
#                     the number of cores, at most 8).

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${FENJIE_BENCH_BUILD:-$root/build-bench}
fenjie=$build/fenjie
workload=$build/bench/workload
worst=$build/bench/worst
tail_tool=$build/bench/tail
adversary=$build/bench/adversary
# The engine library (target fenjie_engine), as CMake names it.
engine_lib=$build/libfenjie.a

# Configures the build directory for Release (a no-op when it already is),
# then brings the program, the engine library and the tools of bench/ that
# the scripts run up to date.
bench_build() {
    local jobs=${FENJIE_BENCH_JOBS:-$(nproc 2>/dev/null || echo 2)}
    [ "$jobs" -gt 8 ] && jobs=8
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DFENJIE_BENCHMARKS=ON -DFENJIE_TESTS=OFF >/dev/null || return 1
    cmake --build "$build" -j "$jobs" \
        --target fenjie fenjie_engine workload worst tail adversary >/dev/null || return 1
}

# quote WORD: WORD quoted for sh, as hyperfine hands its commands to sh.
quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }
# q_words WORD...: each word quoted, joined by blanks.
q_words() { local w s=""; for w in "$@"; do s+="${s:+ }$(quote "$w")"; done; printf '%s' "$s"; }

# rounds NAME INPUT LABEL COMMAND [LABEL COMMAND]...: $runs rounds of
# hyperfine, one run of each COMMAND < INPUT > /dev/null a round, the
# commands taking turns, so that a slow minute of a shared machine falls on
# all of them rather than on one.  Round R goes to $results/NAME.rR.json
# (hyperfine's JSON: each command's user and system CPU time, less what
# starting the shell costs, and its wall time).  COMMAND is a command line
# for sh, its words quoted (q_words).  A command that fails stops the run.
rounds() {
    local name=$1 input=$2 round i hf=()
    shift 2
    for ((i = 1; i < $#; i += 2)); do
        local j=$((i + 1))
        hf+=(-n "${!i}" "${!j} < $(quote "$input")")
    done
    mkdir -p "$(dirname "$results/$name")" || exit 1
    for ((round = 1; round <= runs; ++round)); do
        hyperfine --runs 1 --style none --export-json "$results/$name.r$round.json" "${hf[@]}" \
            >/dev/null || { echo "$(basename "$0"): a run failed: $name" >&2; exit 1; }
    done
}

# json_object KEY=VALUE...: a JSON object of those strings, on standard output.
json_object() {
    python3 -c 'import json, sys
print(json.dumps(dict(a.split("=", 1) for a in sys.argv[1:]), indent=1, ensure_ascii=False))' "$@"
}

# gp_script FILE: a GP script that reads FILE one line at a time and writes
# each number with its factorisation, as "n: [p, e; ...]".
gp_script() {
    cat <<EOF2
f = fileopen("$1", "r");
while(s = fileread(f), n = eval(s); print(n, ": ", factor(n)));
fileclose(f);
quit;
EOF2
}
