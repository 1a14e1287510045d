// The syntax of a number given as an argument or read by the filter (a
// NUMBER of -): an optional '+', then one or more decimal digits, leading
// zeros allowed, naming a value from 2 to 2^64 - 1.  The command line and
// the console both read it, one from a whole argument, the other a byte at
// a time; the dialogue's own reading rules are apart (console.hpp).
#pragma once

#include <cstdint>
#include <string_view>

namespace fenjie {

// Takes the bytes of one word, one at a time, and says at the end whether
// they were a number in that syntax.  Memory does not grow with the word.
class number_syntax {
public:
    static constexpr std::uint64_t max = ~std::uint64_t{0};  // 2^64 - 1

    void add(char c) {
        ++bytes_;
        if (c == '+' && bytes_ == 1) return;
        const auto d = static_cast<std::uint64_t>(static_cast<unsigned char>(c) - '0');
        if (d > 9) {
            bad_ = true;
            return;
        }
        // v*10 + d <= max exactly when v < max/10, or v == max/10 and
        // d <= max%10; so the test needs no wider product.
        if (value_ > max / 10 || (value_ == max / 10 && d > max % 10)) bad_ = true;
        value_ = value_ * 10 + d;
        digits_ = true;
    }

    // Whether the bytes added make a number from 2 to 2^64 - 1; if so,
    // stores it in `n`.
    bool number(std::uint64_t& n) const {
        if (bad_ || !digits_ || value_ < 2) return false;
        n = value_;
        return true;
    }

private:
    std::uint64_t value_ = 0;
    std::uint64_t bytes_ = 0;
    bool digits_ = false;
    bool bad_ = false;
};

// Whether `s` is a whole number in that syntax; stores it in `n` if so.
inline bool read_number_argument(std::string_view s, std::uint64_t& n) {
    number_syntax syntax;
    for (const char c : s) syntax.add(c);
    return syntax.number(n);
}

}  // namespace fenjie
