// fenjie's command line, read the way GNU programs read theirs:
//
//   fenjie [OPTION]... [NUMBER]...
//
//   -e, --exponents      a repeated prime written once with its power
//       --encoding=ENC   gbk or utf-8 (utf8 too, any case) for every text of
//                        the run; "--encoding ENC" works as well
//   -j N, --jobs[=N]     factorise on N threads; 0, or --jobs alone, takes
//                        one for each processor fenjie may run on (nproc)
//   -h, --help           the usage, on standard output; exit 0
//       --version        the name and version; exit 0
//
// Options and numbers may come in any order; "--" ends the options, so that
// every argument after it is a number.  A long option may be shortened to
// any prefix that names it alone (--enc=gbk); short options may be run
// together (-ej4).  An argument that begins with '-' and a digit ("-5") is
// a number, not an option: a bad one.  A NUMBER of "-" stands for the
// numbers read from standard input (the filter).
#pragma once

#include <string>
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
    bool exponents = false;
    static constexpr unsigned max_jobs = 1024;
    unsigned jobs = 1;                      // 0: one per processor
    std::vector<std::string_view> numbers;  // in the order given; "-" is the filter
    std::string offender;                   // what a bad usage's message quotes
    std::string candidates;                 // what follows it: an ambiguous option's meanings
    const message* problem = nullptr;
};

// Reads the arguments (argv[1] onwards, as platform_arguments gives them;
// `command_line` points into them).  The first help or version option
// wins over everything after it; the first bad option stops the reading.
command_line read_command_line(const std::vector<std::string>& args);

}  // namespace fenjie
