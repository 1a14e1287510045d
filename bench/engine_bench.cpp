// engine_bench: fenjie::factorize and fenjie::is_prime by input class.
//
// Each benchmark cycles through a fixed seeded array of inputs, one number
// an iteration, so the reported time is the time per number averaged over
// the class.  The arrays are built before timing starts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "inputs.hpp"
#include <fenjie/factorize.hpp>

namespace {

namespace b = fenjie::bench;
using b::u64;

constexpr u64 seed = b::default_seed;

void run_factorize(benchmark::State& state, const std::vector<u64>& inputs) {
    std::size_t i = 0;
    for (auto _ : state) {
        fenjie::factorization f = fenjie::factorize(inputs[i]);
        benchmark::DoNotOptimize(f);
        if (++i == inputs.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// 2..10^6 in a seeded random order, so that a run stopping partway through
// the array still averages over the whole class.
std::vector<u64> every_number_shuffled() {
    std::vector<u64> v = b::every_number(999999);
    b::rng g(seed);
    for (std::size_t i = v.size() - 1; i > 0; --i) std::swap(v[i], v[b::uniform_in(g, 0, i)]);
    return v;
}

void BM_every_number_to_1e6(benchmark::State& state) {
    static const std::vector<u64> inputs = every_number_shuffled();
    run_factorize(state, inputs);
}

void BM_uniform_63(benchmark::State& state) {
    static const std::vector<u64> inputs = b::uniform(4096, seed);
    run_factorize(state, inputs);
}

void BM_semiprime_63(benchmark::State& state) {
    static const std::vector<u64> inputs = b::semiprimes_63(1024, seed);
    run_factorize(state, inputs);
}

void BM_prime_62_63(benchmark::State& state) {
    static const std::vector<u64> inputs = b::primes_62(4096, seed);
    run_factorize(state, inputs);
}

void BM_hard(benchmark::State& state) {
    static const std::vector<u64> inputs = b::hard(seed);
    run_factorize(state, inputs);
}

void BM_random_of_bits(benchmark::State& state) {
    const std::vector<u64> inputs = b::of_bits(static_cast<int>(state.range(0)), 4096, seed);
    run_factorize(state, inputs);
}

void BM_semiprime_of_bits(benchmark::State& state) {
    const std::vector<u64> inputs =
        b::semiprimes_of_bits(static_cast<int>(state.range(0)), 1024, seed);
    run_factorize(state, inputs);
}

void BM_is_prime_62_63(benchmark::State& state) {
    static const std::vector<u64> inputs = b::primes_62(4096, seed);
    std::size_t i = 0;
    for (auto _ : state) {
        bool p = fenjie::is_prime(inputs[i]);
        benchmark::DoNotOptimize(p);
        if (++i == inputs.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_every_number_to_1e6);
BENCHMARK(BM_uniform_63);
BENCHMARK(BM_semiprime_63);
BENCHMARK(BM_prime_62_63);
BENCHMARK(BM_hard);
BENCHMARK(BM_random_of_bits)->DenseRange(8, 64, 8);
BENCHMARK(BM_semiprime_of_bits)->DenseRange(16, 64, 8);
BENCHMARK(BM_is_prime_62_63);

BENCHMARK_MAIN();
