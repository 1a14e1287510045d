// fenjie's command line, read the way GNU programs read theirs:
//
//   fenjie [OPTION]... [NUMBER]...
//
//   -h, --help           the usage, on standard output; exit 0
//       --version        the name and version; exit 0
//       --encoding=ENC   gbk or utf-8 (utf8 too, any case) for every text of
//                        the run; "--encoding ENC" works as well
//   -j N, --jobs[=N]     factorise on N threads; 0, or --jobs alone, takes
//                        as many as the machine has cores
//
// Options and numbers may come in any order; "--" ends the options, so that
// every argument after it is a number.  A long option may be shortened to
// any prefix that names it alone (--enc=gbk).  An argument that begins with
// '-' and a digit ("-5") is a number, not an option: a bad one.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "encoding.hpp"
#include "texts.hpp"

namespace fenjie {

struct command_line {
    enum class action {
        dialogue,  // no numbers: the interactive dialogue
        numbers,   // factorise `numbers`, one result line each
        help,
        version,
        bad_usage,  // `problem` says what is wrong with `offender`
    };
    action what = action::dialogue;
    encoding texts = encoding::automatic;
    static constexpr unsigned max_jobs = 1024;
    unsigned jobs = 1;                      // 0: one per core
    std::vector<std::string_view> numbers;  // in the order given
    std::string_view offender;              // the argument at fault
    const text* problem = nullptr;
};

// Reads argv[1] to argv[argc - 1].  The first help or version option wins
// over everything after it; the first bad option stops the reading.
command_line read_command_line(int argc, const char* const* argv);

// Whether `s` is a whole decimal number in [2, 2^63 - 1]: an optional '+',
// then one or more digits and nothing else, leading zeros allowed.  Stores
// it in `n` if so.
bool read_number_argument(std::string_view s, std::uint64_t& n);

}  // namespace fenjie
