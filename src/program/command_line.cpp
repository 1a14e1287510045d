#include "command_line.hpp"

#include <array>
#include <cstddef>

namespace fenjie {
namespace {

enum class option { help, version, encoding, exponents, jobs };

enum class argument { none, required, optional };  // optional: only as --name=value

struct long_option {
    std::string_view name;
    option id;
    argument takes;
};

constexpr std::array<long_option, 5> long_options = {{
    {"help", option::help, argument::none},
    {"version", option::version, argument::none},
    {"encoding", option::encoding, argument::required},
    {"exponents", option::exponents, argument::none},
    {"jobs", option::jobs, argument::optional},
}};

// Whether `name` is the option's name or a prefix of it.
bool abbreviates(std::string_view name, const long_option& o) {
    return o.name.substr(0, name.size()) == name;
}

// The long option that `name` names in full or as a prefix of one alone;
// nullptr if none, and then `ambiguous` says whether it is a prefix of
// several.
const long_option* find_long(std::string_view name, bool& ambiguous) {
    const long_option* found = nullptr;
    ambiguous = false;
    for (const long_option& o : long_options) {
        if (o.name == name) return &o;
        if (!name.empty() && abbreviates(name, o)) {
            if (found != nullptr) ambiguous = true;
            found = &o;
        }
    }
    return ambiguous ? nullptr : found;
}

// The long options that `name` is a prefix of, in the table's order, each
// as "--name" in quotes, separated by spaces: what getopt lists for an
// ambiguous one.
std::string candidates(std::string_view name) {
    std::string list;
    for (const long_option& o : long_options)
        if (abbreviates(name, o)) {
            if (!list.empty()) list += ' ';
            list += "'--";
            list += o.name;
            list += '\'';
        }
    return list;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool read_encoding(std::string_view value, encoding& e) {
    if (same_ignoring_case(value, "gbk"))
        e = encoding::gbk;
    else if (same_ignoring_case(value, "utf-8") || same_ignoring_case(value, "utf8"))
        e = encoding::utf8;
    else
        return false;
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number of threads: digits only, at most max_jobs.
bool read_jobs(std::string_view s, unsigned& jobs) {
    if (s.empty() || s.size() > 4) return false;
    unsigned v = 0;
    for (const char c : s) {
        if (!is_digit(c)) return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > command_line::max_jobs) return false;
    jobs = v;
    return true;
}

// `c`, as read so far (its encoding included, for the message), turned
// into a bad usage.
command_line bad(command_line c, std::string_view offender, const message& problem) {
    c.what = command_line::action::bad_usage;
    c.offender = std::string(offender);
    c.problem = &problem;
    return c;
}

// Applies option `id` with its value, if it has one.  Returns false, with
// `c` made a bad usage, for a value it cannot take; sets `stop` for help
// and version, which end the reading.
bool apply(command_line& c, option id, bool has_value, std::string_view value, bool& stop) {
    switch (id) {
    case option::help:
        c.what = command_line::action::help;
        stop = true;
        return true;
    case option::version:
        c.what = command_line::action::version;
        stop = true;
        return true;
    case option::exponents:
        c.exponents = true;
        return true;
    case option::encoding:
        if (read_encoding(value, c.texts)) return true;
        c = bad(c, value, bad_encoding);
        return false;
    case option::jobs:
        if (!has_value) {
            c.jobs = 0;
            return true;
        }
        if (read_jobs(value, c.jobs)) return true;
        c = bad(c, value, bad_jobs);
        return false;
    }
    return true;
}

}  // namespace

command_line read_command_line(const std::vector<std::string>& args) {
    command_line c;
    bool options_ended = false;
    bool stop = false;
    for (std::size_t i = 0; i < args.size() && !stop; ++i) {
        const std::string_view arg = args[i];
        const bool is_option =
            !options_ended && arg.size() >= 2 && arg[0] == '-' && !is_digit(arg[1]);
        if (!is_option) {
            c.numbers.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }

        if (arg[1] == '-') {  // --name, --name=value, --name value
            const std::string_view body = arg.substr(2);
            const std::size_t equals = body.find('=');
            const std::string_view name = body.substr(0, equals);
            bool ambiguous = false;
            const long_option* o = find_long(name, ambiguous);
            if (o == nullptr) {
                const std::string_view shown = arg.substr(0, 2 + name.size());
                if (!ambiguous) return bad(c, shown, unrecognized_option);
                c = bad(c, shown, ambiguous_option);
                c.candidates = candidates(name);
                return c;
            }
            const std::string full = "--" + std::string(o->name);
            bool has_value = false;
            std::string_view value;
            if (equals != std::string_view::npos) {
                if (o->takes == argument::none) return bad(c, full, takes_no_argument);
                value = body.substr(equals + 1);
                has_value = true;
            } else if (o->takes == argument::required) {
                if (i + 1 == args.size()) return bad(c, full, needs_argument);
                value = args[++i];
                has_value = true;
            }
            if (!apply(c, o->id, has_value, value, stop)) return c;
            continue;
        }

        // Short options, run together: -h, -e, and -j with its value in the
        // rest of the argument or in the next one.
        for (std::size_t k = 1; k < arg.size() && !stop; ++k) {
            const char letter = arg[k];
            if (letter == 'h' || letter == 'e') {
                (void)apply(c, letter == 'h' ? option::help : option::exponents, false, {}, stop);
            } else if (letter == 'j') {
                std::string_view value = arg.substr(k + 1);
                if (value.empty()) {
                    if (i + 1 == args.size()) return bad(c, "j", short_needs_argument);
                    value = args[++i];
                }
                if (!apply(c, option::jobs, true, value, stop)) return c;
                break;
            } else {
                // The letter shown whole, even when it is a character of
                // several bytes: its lead byte and the continuation bytes.
                std::size_t end = k + 1;
                while (end < arg.size() && (static_cast<unsigned char>(arg[end]) & 0xc0) == 0x80)
                    ++end;
                return bad(c, arg.substr(k, end - k), invalid_option);
            }
        }
    }
    if (!stop && !c.numbers.empty()) c.what = command_line::action::numbers;
    return c;
}

}  // namespace fenjie
