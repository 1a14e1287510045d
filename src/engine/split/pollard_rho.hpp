// Pollard's rho method in Brent's form, in Montgomery arithmetic.
//
// The map y -> y^2 + c on Montgomery forms is, on plain residues, the map
// x -> x^2 + c/R, a quadratic polynomial modulo every prime p dividing n, so
// its orbit modulo p becomes periodic after about sqrt(p) steps.  Brent's
// cycle finding compares y against a saved x at doubling distances, and the
// differences are multiplied together so that one gcd serves `batch` steps.
// When a batch overshoots (the gcd is n itself) the batch is replayed one
// step at a time from its saved start.
//
// Two sequences, with different c, run in lockstep: a step's squaring
// depends on the one before, so one sequence leaves the multiplier idle
// most of the time, and a second one fills it for little extra time.  Each
// sequence has its own product of differences; their product goes into
// the batch's gcd.
#pragma once

#include <cstdint>

#include "arithmetic/gcd.hpp"
#include "arithmetic/montgomery.hpp"

namespace fenjie {

// The sequences are kept as w = y - c, the square before c is added:
// w -> (w + c)^2.  The difference of two terms y - y' is then w - w', and
// every value stays one the arithmetic Ops can multiply as it is: with
// lazy_ops (n < 2^60) w is a lazy form below 2n, w + c is below 3n, and no
// step needs a conditional correction.
//
// Precondition: n = m.n odd composite; c0, c1 < n; batch >= 1.  Runs the
// sequences w -> (w + c0)^2 and w -> (w + c1)^2 from w = 1 (forms) until a
// batch's gcd is not 1.  Returns a divisor d of n with 1 < d < n, or n when
// both sequences collided modulo n without splitting it (try other c).
//
// One gcd per `batch` steps: a gcd costs about as much as 20 products, and
// a replay after an overshoot at most `batch` steps.  A factor p needs
// about sqrt(p) steps, so the batch that costs least grows with n: for
// balanced products of 28 to 34 bits (p near 2^14 to 2^17, some hundreds
// of steps) 16 beat 128, and 8 was no better than 16 (bench/methods, its
// rho column); for the fallback after ECM, on numbers up to 2^64, 128.
template <typename Ops, std::uint64_t batch = 128>
std::uint64_t rho_pair(const montgomery& m, std::uint64_t c0, std::uint64_t c1) {
    const std::uint64_t n = m.n;
    const std::uint64_t c[2] = {c0, c1};
    auto step = [&](std::uint64_t w, int j) {
        const std::uint64_t y = Ops::add(w, c[j], m);
        return Ops::mul(y, y, m);
    };
    std::uint64_t x[2] = {0, 0};
    std::uint64_t y[2] = {m.one, m.one};
    std::uint64_t ys[2] = {m.one, m.one};
    std::uint64_t g = 1;
    std::uint64_t steps = 0;  // since the last saved ys
    for (std::uint64_t r = 1; g == 1; r <<= 1) {
        x[0] = y[0];
        x[1] = y[1];
        for (std::uint64_t i = 0; i < r; ++i)
            for (int j = 0; j < 2; ++j) y[j] = step(y[j], j);
        for (std::uint64_t k = 0; k < r && g == 1; k += batch) {
            ys[0] = y[0];
            ys[1] = y[1];
            steps = r - k < batch ? r - k : batch;
            std::uint64_t q[2] = {m.one, m.one};
            for (std::uint64_t i = 0; i < steps; ++i)
                for (int j = 0; j < 2; ++j) {
                    y[j] = step(y[j], j);
                    q[j] = Ops::mul(q[j], Ops::sub(x[j], y[j], m), m);
                }
            g = gcd(Ops::mul(q[0], q[1], m), n);
        }
    }
    if (g != n) return g;
    // The batch overshot: replay each sequence step by step.
    for (int j = 0; j < 2; ++j) {
        std::uint64_t v = ys[j];
        for (std::uint64_t i = 0; i < steps; ++i) {
            v = step(v, j);
            const std::uint64_t d = gcd(Ops::sub(x[j], v, m), n);
            if (d != 1) {
                if (d != n) return d;
                break;  // this sequence collided modulo n
            }
        }
    }
    return n;
}

// Precondition: n odd composite, below the limit of Ops
// (arithmetic/montgomery.hpp).  Returns a divisor d of n with 1 < d < n,
// trying pairs c = (1, 2), (3, 4), ... until one splits n.  Each pair
// either splits n or collides modulo n, after which the next is tried.
// batch as for rho_pair.
template <typename Ops, std::uint64_t batch = 128>
std::uint64_t pollard_brent(std::uint64_t n) {
    FENJIE_EXPECTS(serves<Ops>(n) && n > 1);
    const montgomery m = mont_setup(n);
    for (std::uint64_t c = 1;; c += 2) {
        const std::uint64_t d = rho_pair<Ops, batch>(m, c % n, (c + 1) % n);
        if (d != n) return d;
    }
}

}  // namespace fenjie
