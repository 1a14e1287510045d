#include "dialogue_model.hpp"

#include <cstdint>
#include <vector>

#include "../common/reference.hpp"
#include "../expected_texts.hpp"

namespace fenjie_model {

namespace {

// The program's GBK texts.  References, not views: bound at compile time,
// they do not depend on the order in which the strings are constructed.
const std::string& banner = fenjie_test::gbk.banner;
const std::string& prompt = fenjie_test::gbk.prompt;
const std::string& times = fenjie_test::gbk.times;

using fenjie_test::u128;
using fenjie_test::u64;

// Below this the expected factors are computed outright (at most 2^12
// trial divisions each); above it the program's factors are checked.
constexpr u64 exact_limit = u64{1} << 24;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The references: the small numbers factorised outright by trial division,
// the factors of large ones tested by the strong test to the first twelve
// primes, exact below 2^64.
using fenjie_test::factors_by_trial;
using fenjie_test::reference_prime;

// The outcome of one attempt to read a number at `at`.
struct reading {
    bool ok;  // a number in range was read
    bool negative;
    u64 magnitude;
};

// The value's decimal digits, leading zeros dropped, compared as text with
// the limits of the signed 64-bit range.
reading read_number(std::string_view in, std::size_t& at) {
    while (at < in.size() && is_blank(in[at])) ++at;
    bool negative = false;
    if (at < in.size() && (in[at] == '+' || in[at] == '-')) negative = in[at++] == '-';
    const std::size_t first = at;
    while (at < in.size() && is_digit(in[at])) ++at;
    if (at == first) return {false, false, 0};
    std::size_t lead = first;
    while (lead + 1 < at && in[lead] == '0') ++lead;
    const std::string_view digits = in.substr(lead, at - lead);
    const std::string_view limit = negative ? "9223372036854775808" : "9223372036854775807";
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return {false, false, 0};
    u64 m = 0;
    for (char c : digits) m = m * 10 + static_cast<u64>(c - '0');
    return {true, negative, m};
}

// Checks that out[at...] begins with `s` and steps over it.
bool expect(std::string_view out, std::size_t& at, std::string_view s) {
    if (out.substr(at, s.size()) != s) return false;
    at += s.size();
    return true;
}

// Reads the factor list the program wrote: decimal numbers joined by the
// multiplication sign.  Returns false if it is not of that form.
bool parse_factors(std::string_view out, std::size_t& at, std::vector<u64>& f) {
    for (;;) {
        const std::size_t first = at;
        u64 v = 0;
        while (at < out.size() && is_digit(out[at])) {
            const auto d = static_cast<u64>(out[at] - '0');
            if (at - first >= 20 || v > (~u64{0} - d) / 10) return false;
            v = v * 10 + d;
            ++at;
        }
        if (at == first || out[first] == '0') return false;
        f.push_back(v);
        if (!expect(out, at, times)) return true;
    }
}

std::string describe(const char* what, std::size_t in_at, std::size_t out_at) {
    return std::string(what) + " (input byte " + std::to_string(in_at) + ", output byte " +
           std::to_string(out_at) + ")";
}

// "n = f1*f2*...", as the program wrote it, with * for the GBK sign.
std::string shown(u64 n, std::string_view factors) {
    std::string s = std::to_string(n) + " = ";
    for (std::size_t k = 0; k < factors.size(); ++k) {
        if (factors.substr(k, times.size()) == times) {
            s += '*';
            k += times.size() - 1;
        } else {
            s += factors[k];
        }
    }
    return s;
}

}  // namespace

std::string check_dialogue(std::string_view in, std::string_view out) {
    std::size_t i = 0, o = 0;
    if (!expect(out, o, banner)) return describe("banner differs", i, o);
    for (;;) {
        if (!expect(out, o, prompt)) return describe("prompt expected", i, o);
        const reading r = read_number(in, i);
        if (i < in.size()) ++i;  // the one byte thrown away
        if (!r.ok || r.negative || r.magnitude <= 1) break;

        const u64 n = r.magnitude;
        std::string header = "\n";
        header += std::to_string(n);
        header += " = ";
        if (!expect(out, o, header)) return describe("header expected", i, o);
        std::vector<u64> f;
        const std::size_t factors_at = o;
        if (!parse_factors(out, o, f)) return describe("malformed factor list", i, factors_at);
        const auto wrong = [&](const char* what) {
            return describe(what, i, factors_at) + ": " +
                   shown(n, out.substr(factors_at, o - factors_at));
        };
        if (n < exact_limit) {
            if (f != factors_by_trial(n)) return wrong("wrong factors");
            continue;
        }
        u128 product = 1;
        for (std::size_t k = 0; k < f.size(); ++k) {
            if (k > 0 && f[k] < f[k - 1]) return wrong("factors not ascending");
            if (!reference_prime(f[k])) return wrong("factor not prime");
            product *= f[k];
            if (product > n) return wrong("product of factors too large");
        }
        if (product != n) return wrong("product of factors differs");
    }
    if (o != out.size()) return describe("output goes on after the end", i, o);
    return {};
}

}  // namespace fenjie_model
