// fenjie's console: reading numbers by the program's own rules, buffered
// writing, and the choice between the GBK and the UTF-8 form of each text.
//
// Output is gathered in one buffer and written in large pieces.  It is all
// written out before the program waits for input (so a prompt is on the
// screen, or in the pipe, while fenjie waits for the answer) and at
// console_close().  If standard output cannot be written, or standard input
// fails other than by ending, the process stops at once with exit status 1,
// after one line on standard error that says what failed ("fenjie: write
// error: No space left on device"); a reader that went away gets no line,
// as there is nobody left to read it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "encoding.hpp"
#include "number_syntax.hpp"
#include "texts.hpp"

namespace fenjie {

// What a run writes on standard output: the dialogue, whose texts go to a
// pipe or a file in GBK whatever the locale, or lines (results of numbers
// given as arguments or read by the filter, the usage, the version), which
// follow the locale wherever they go.
enum class output_kind { dialogue, lines };

// Starts a run: empties both buffers, forgets any end of input seen before,
// and chooses the encoding of standard output and of standard error, each
// for itself.  A Windows console always gets its texts as wide characters,
// which it shows whatever its code page.  Otherwise `e`, when it is not
// automatic, decides; else the dialogue's standard output to a pipe or a
// file is GBK, and everything else is in the locale's encoding
// (platform_locale_gbk: GBK or UTF-8).
void console_open(encoding e, output_kind k);

// Whether standard output is a terminal or a console, where a person reads
// it, rather than a pipe or a file.
bool console_output_is_terminal();

// Has `hook(context)` called whenever fenjie is about to read input, before
// what is buffered is written out: with --jobs, the answers still being
// worked on are written then, so that nobody waits for them, and so that
// the output goes out in the same pieces as with one thread.
void console_before_wait(void (*hook)(void*), void* context);

// Writes everything still buffered.  Returns `status`, for main to return.
int console_close(int status);

// Writes one line to standard error at once: "fenjie: ", the pieces, a line
// end.  Standard output is written out first, so that the line appears
// after what came before it.  A failure to write standard error itself is
// ignored: there is nowhere left to say so.
void write_error(std::initializer_list<text> pieces);

// Writes a text to standard error, in standard error's encoding.
void write_error_text(const text& t);

// Writes a message about an argument to standard error at once, as its two
// lines (texts.hpp, message), the argument in quotes: `shown` in UTF-8 or
// the locale's bytes, `shown_gbk` the same in GBK, each used where standard
// error takes that encoding.
void write_error_message(const message& m, std::string_view shown, std::string_view shown_gbk);

// One word of standard input, as the filter reads them: a run of bytes
// that are not white space.
struct word {
    // The word's first bytes, for a message; `cut` when there were more.
    static constexpr std::size_t shown_most = 64;
    char shown[shown_most];
    std::size_t shown_size;
    bool cut;
    // Whether the word is a number from 2 to 2^64 - 1 (number_syntax.hpp),
    // and then its value.
    bool is_number;
    std::uint64_t value;
};

// Skips white space (as read_number does) and reads the next word into
// `w`.  Returns false at the end of input, when there is no word.  Memory
// use does not depend on the input, however long the word.
bool read_word(word& w);

// Reads a signed decimal number from standard input:
//   - skips white space (space, \t, \n, \v, \f, \r);
//   - takes an optional '+' or '-' and then decimal digits, any number of
//     leading zeros included;
//   - stops at the first byte that cannot continue the number, leaving it
//     unread.
// On success stores the value in `number` and returns true.  Returns false,
// leaving `number` as it was, when no number could be read: the input ended,
// the next byte cannot begin a number, or the digits name a value outside
// [-2^63, 2^63 - 1].  Memory use does not depend on the input.  Once the end
// of input has been seen, every later read sees it too.
bool read_number(std::int64_t& number);

// Reads one byte of standard input and throws it away; does nothing at the
// end of input.
void discard_byte();

// Appends to the output buffer.  The writers are inline, so that each of
// the program's short texts becomes a copy of known length; only writing the
// buffer out is a call.
void write_text(const text& t);
void write_ascii(std::string_view s);  // any length

namespace detail {

// Large enough that a piped run goes out in few system calls, small enough
// to sit comfortably in cache.
inline constexpr std::size_t output_size = 1 << 16;

// Three separate objects rather than one struct: a byte stored through a
// pointer into output_data can then not be the count, so the compiler
// keeps the count in a register across a run of inline writes instead of
// storing and reloading it after every byte.
extern char output_data[output_size];
extern std::size_t output_used;
extern bool output_utf8;  // chosen by console_open()

// Writes out everything buffered; stops the process if that fails.
void flush_output();
// Writes a text longer than the buffer straight out, after the buffer.
void write_long(std::string_view s);

// Room for `size` more bytes at the end of the buffer, writing it out first
// if needed.  Precondition: size <= output_size.
inline char* room(std::size_t size) {
    if (output_size - output_used < size) flush_output();
    return output_data + output_used;
}

// "0000" to "9999", the digit of the thousands in the lowest byte: the
// order in which a little-endian store writes them.
struct digit_quads {
    std::uint32_t q[10000];
};
constexpr digit_quads make_digit_quads() {
    digit_quads t{};
    for (std::uint32_t v = 0; v < 10000; ++v)
        t.q[v] = (0x30 + v / 1000) | (0x30 + v / 100 % 10) << 8 | (0x30 + v / 10 % 10) << 16 |
                 (0x30 + v % 10) << 24;
    return t;
}
inline constexpr digit_quads quads = make_digit_quads();

// Precondition: v < 10^8.  The eight digits of v, leading zeros included,
// in store order.
inline std::uint64_t eight_digits(std::uint64_t v) {
    return quads.q[v / 10000] | std::uint64_t{quads.q[v % 10000]} << 32;
}

}  // namespace detail

// A piece of output written straight into the buffer: room for at most
// `most` bytes is made once, the writers append with no further checks, and
// the bytes written count when the piece ends.  Preconditions: most <=
// output_size, and the writers together stay within `most`, where a
// decimal counts decimal_room.
class output_piece {
public:
    // A decimal stores at most 20 bytes (the digits of 2^64 - 1), some of
    // them past its digits, which the next writer overwrites.
    static constexpr std::size_t decimal_room = 20;

    explicit output_piece(std::size_t most) : start_(detail::room(most)), end_(start_) {}
    output_piece(const output_piece&) = delete;
    output_piece& operator=(const output_piece&) = delete;
    ~output_piece() { detail::output_used += static_cast<std::size_t>(end_ - start_); }

    void ascii(std::string_view s) {
        std::memcpy(end_, s.data(), s.size());
        end_ += s.size();
    }
    // A branch on the encoding rather than a choice between the forms, so
    // that each copy is of a size known where the text is (every caller
    // names one of texts.hpp's constants), a few moves instead of a copy
    // of any length; the branch goes the same way every time.
    void text(const text& t) {
        if (detail::output_utf8)
            ascii(t.utf8);
        else
            ascii(t.gbk);
    }

    // The digits are stored four or eight at a time and the leading zeros
    // shifted out, their count read off the low zero bytes (a bit set in
    // the last digit's byte stands in for a value of 0, which shows as
    // "0").  So no branch depends on how many digits a number has, only
    // on whether it is below 10^4, which most factors are: the dialogue's
    // factors, of every length one after another, are mispredicted seldom.
    // On every number to 10^6 (bench/compare, workload all) that beat both
    // eight digits for everything below 10^8 and a branch per pair of
    // digits.
    void decimal(std::uint64_t v) {
        static_assert(std::endian::native == std::endian::little,
                      "the digits are formed in a word in store order");
        constexpr std::uint64_t e8 = 100000000;
        if (v >= e8) return long_decimal(v);
        if (v < 10000) {
            const std::uint32_t q = detail::quads.q[v];
            const int zeros = std::countr_zero((q ^ 0x30303030u) | std::uint32_t{1} << 24) / 8;
            const std::uint32_t shown = q >> (8 * zeros);
            std::memcpy(end_, &shown, 4);
            end_ += 4 - zeros;
            return;
        }
        const std::uint64_t d = detail::eight_digits(v);
        const int zeros = std::countr_zero((d ^ 0x3030303030303030) | std::uint64_t{1} << 56) / 8;
        const std::uint64_t shown = d >> (8 * zeros);
        std::memcpy(end_, &shown, 8);
        end_ += 8 - zeros;
    }

private:
    // v >= 10^8: the digits above the last eight (at most 12), then those
    // eight in full.
    void long_decimal(std::uint64_t v) {
        constexpr std::uint64_t e8 = 100000000;
        decimal(v / e8);
        const std::uint64_t d = detail::eight_digits(v % e8);
        std::memcpy(end_, &d, 8);
        end_ += 8;
    }

    char* start_;
    char* end_;
};

inline void write_ascii(std::string_view s) {
    if (s.size() > detail::output_size) {  // never for the program's own texts
        detail::write_long(s);
        return;
    }
    std::memcpy(detail::room(s.size()), s.data(), s.size());
    detail::output_used += s.size();
}

// Two calls rather than one on a chosen view: each copies a length known
// where the text is a constant.
inline void write_text(const text& t) {
    if (detail::output_utf8)
        write_ascii(t.utf8);
    else
        write_ascii(t.gbk);
}

}  // namespace fenjie
