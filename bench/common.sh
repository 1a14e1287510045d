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

# cpu_seconds INPUT COMMAND...: runs COMMAND <INPUT >/dev/null once and
# prints its user + system CPU time in seconds (millisecond resolution), or
# fails if COMMAND fails.
cpu_seconds() {
    local input=$1; shift
    local TIMEFORMAT='%3U %3S' t
    t=$( { time "$@" <"$input" >/dev/null 2>/dev/null; } 2>&1 ) || return 1
    awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.3f\n", a[1] + a[2] }'
}

# least A B: the smaller of two times; an empty A is none yet.
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

# take_turn VAR INPUT COMMAND...: one run of cpu_seconds, VAR keeping the
# least so far (empty: none yet).  A loop that gives each program one turn
# a round lets the programs take turns, so that a slow minute of a shared
# machine falls on all of them rather than on one.
take_turn() {
    local -n least_so_far=$1
    shift
    local t
    t=$(cpu_seconds "$@") || return 1
    least_so_far=$(least "$least_so_far" "$t")
}

# gp_script FILE: a GP script that reads FILE one line at a time and writes
# each number with its factorisation, as "n: [p, e; ...]".
gp_script() {
    cat <<EOF
f = fileopen("$1", "r");
while(s = fileread(f), n = eval(s); print(n, ": ", factor(n)));
fileclose(f);
quit;
EOF
}

# ns_text NS: a time in nanoseconds written with three significant digits
# (two below 100 ns), in ns, µs or ms.
ns_text() {
    awk -v t="$1" 'BEGIN {
        if (t < 999.5) printf "%.0f ns", t
        else if (t < 9995) printf "%.2f µs", t / 1e3
        else if (t < 99950) printf "%.1f µs", t / 1e3
        else if (t < 999500) printf "%.0f µs", t / 1e3
        else if (t < 9995000) printf "%.2f ms", t / 1e6
        else printf "%.1f ms", t / 1e6
    }'
}

# per_number SECONDS COUNT: the time per number, as ns_text writes it.
per_number() {
    ns_text "$(awk -v s="$1" -v n="$2" 'BEGIN { printf "%.3f", s / n * 1e9 }')"
}

# ratio A B [DIGITS]: A / B as "3.8×" (DIGITS decimals, default 1), or "-"
# when either is missing.
ratio() {
    awk -v a="$1" -v b="$2" -v d="${3:-1}" 'BEGIN {
        if (a == "" || a == "-" || b == "" || b == "-" || b + 0 <= 0) print "-"
        else printf("%." d "f×\n", a / b) }'
}
