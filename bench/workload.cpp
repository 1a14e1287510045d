// workload: writes a seeded benchmark workload, one number per line.
//
//   workload [-n COUNT] [-s SEED] [-o FILE] KIND [BITS]
//   workload --default-count KIND     prints the default COUNT of KIND
//
// KIND is one of
//   all        2, 3, ..., 10^6, repeated until COUNT numbers
//   uniform    uniform in [2, 2^63 - 1]
//   semiprime  p * q, p and q random primes in [2^31, 3037000499]
//   prime      random primes in [2^62, 2^63)
//   hard       a fixed set of hard cases, repeated until COUNT numbers
//   bits B     uniform among the numbers of exactly B bits, 2 <= B <= 63
//   semibits B balanced semiprimes of exactly B bits, 4 <= B <= 63
//   primebits B random primes of exactly B bits, 3 <= B <= 63
// Without -o the numbers go to standard output.  Every number lies in
// [2, 2^63 - 1], so that the whole program reads them all.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "inputs.hpp"

namespace {

using fenjie::bench::u64;

// Defaults meant to keep a run of the program at a second or more on a
// fast engine (about 100 ns a number on `all`, 5 us on `uniform`, 50 us
// on `semiprime`, 1.3 us on `prime`).
u64 default_count(const std::string& kind, u64 seed) {
    if (kind == "all") return 10 * 999999ULL;
    if (kind == "uniform") return 200000;
    if (kind == "semiprime") return 20000;
    if (kind == "prime") return 1000000;
    if (kind == "hard") return 10 * fenjie::bench::hard(seed).size();
    return 100000;
}

// The first count numbers of v, v, v, ...
std::vector<u64> cycled(const std::vector<u64>& v, u64 count) {
    std::vector<u64> out;
    out.reserve(count);
    while (out.size() < count) out.push_back(v[out.size() % v.size()]);
    return out;
}

int usage() {
    std::fputs("usage: workload [--default-count] [-n COUNT] [-s SEED] [-o FILE] "
               "all|uniform|semiprime|prime|hard|bits B|semibits B|primebits B\n",
               stderr);
    return 2;
}

bool parse(const char* s, u64& out) {
    const char* end = s + std::strlen(s);
    const auto r = std::from_chars(s, end, out);
    return r.ec == std::errc() && r.ptr == end && r.ptr != s;
}

bool write_all(std::FILE* f, const std::vector<u64>& v) {
    std::vector<char> buf(1 << 16);
    std::size_t used = 0;
    for (u64 n : v) {
        if (buf.size() - used < 24) {
            if (std::fwrite(buf.data(), 1, used, f) != used) return false;
            used = 0;
        }
        char* end = std::to_chars(buf.data() + used, buf.data() + buf.size(), n).ptr;
        *end++ = '\n';
        used = static_cast<std::size_t>(end - buf.data());
    }
    return std::fwrite(buf.data(), 1, used, f) == used;
}

}  // namespace

int main(int argc, char** argv) {
    u64 count = 0, seed = fenjie::bench::default_seed;
    bool have_count = false;
    const char* out = nullptr;
    bool print_default = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--default-count") {
            print_default = true;
        } else if ((a == "-n" || a == "-s" || a == "-o") && i + 1 < argc) {
            const char* value = argv[++i];
            if (a == "-o")
                out = value;
            else if (!parse(value, a == "-n" ? count : seed))
                return usage();
            if (a == "-n") have_count = true;
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) return usage();
    const std::string& kind = args[0];
    if (print_default) {
        std::printf("%llu\n", static_cast<unsigned long long>(default_count(kind, seed)));
        return 0;
    }
    if (!have_count) count = default_count(kind, seed);

    namespace b = fenjie::bench;
    std::vector<u64> v;
    if (args.size() == 1 && kind == "all")
        v = b::every_number(count);
    else if (args.size() == 1 && kind == "uniform")
        v = b::uniform(count, seed);
    else if (args.size() == 1 && kind == "semiprime")
        v = b::semiprimes_63(count, seed);
    else if (args.size() == 1 && kind == "prime")
        v = b::primes_62(count, seed);
    else if (args.size() == 1 && kind == "hard")
        v = cycled(b::hard(seed), count);
    else if (args.size() == 2 && (kind == "bits" || kind == "semibits" || kind == "primebits")) {
        u64 bits = 0;
        const u64 least = kind == "bits" ? 2 : kind == "semibits" ? 4 : 3;
        if (!parse(args[1].c_str(), bits) || bits < least || bits > 63) return usage();
        const int bi = static_cast<int>(bits);
        if (kind == "bits")
            v = b::of_bits(bi, count, seed);
        else if (kind == "semibits")
            v = b::semiprimes_of_bits(bi, count, seed);
        else
            v = b::primes_of_bits(bi, count, seed);
    } else {
        return usage();
    }

    std::FILE* f = out ? std::fopen(out, "wb") : stdout;
    if (!f) {
        std::perror(out);
        return 1;
    }
    const bool ok = write_all(f, v);
    if ((out ? std::fclose(f) : std::fflush(f)) != 0 || !ok) {
        std::perror(out ? out : "stdout");
        return 1;
    }
    return 0;
}
