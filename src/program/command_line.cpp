#include "command_line.hpp"

#include <array>
#include <cstdint>

namespace fenjie {
namespace {

enum class option { help, version, encoding, jobs };

enum class argument { none, required, optional };  // optional: only as --name=value

struct long_option {
    std::string_view name;
    option id;
    argument takes;
};

constexpr std::array<long_option, 4> long_options = {{
    {"help", option::help, argument::none},
    {"version", option::version, argument::none},
    {"encoding", option::encoding, argument::required},
    {"jobs", option::jobs, argument::optional},
}};

// The long option that `name` names in full or as a prefix of one alone.
const long_option* find_long(std::string_view name) {
    const long_option* found = nullptr;
    for (const long_option& o : long_options) {
        if (o.name == name) return &o;
        if (!name.empty() && o.name.substr(0, name.size()) == name) {
            if (found != nullptr) return nullptr;  // ambiguous
            found = &o;
        }
    }
    return found;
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

// `c`, as read so far (its encoding included), turned into a bad usage.
command_line bad(command_line c, std::string_view offender, const text& problem) {
    c.what = command_line::action::bad_usage;
    c.offender = offender;
    c.problem = &problem;
    return c;
}

}  // namespace

command_line read_command_line(int argc, const char* const* argv) {
    command_line c;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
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

        option id{};
        std::string_view value;
        std::string_view whole = arg;  // the option and its value, for a message
        bool has_value = false;
        if (arg[1] == '-') {
            const std::string_view body = arg.substr(2);
            const std::size_t equals = body.find('=');
            const long_option* o = find_long(body.substr(0, equals));
            if (o == nullptr) return bad(c, arg, unknown_option);
            id = o->id;
            if (equals != std::string_view::npos) {
                if (o->takes == argument::none) return bad(c, arg, takes_no_argument);
                value = body.substr(equals + 1);
                has_value = true;
            } else if (o->takes == argument::required) {
                if (i + 1 == argc) return bad(c, arg, needs_argument);
                value = argv[++i];
                whole = value;
                has_value = true;
            }
        } else if (arg == "-h") {
            id = option::help;
        } else if (arg[1] == 'j') {  // -jN or -j N
            id = option::jobs;
            has_value = true;
            if (arg.size() > 2) {
                value = arg.substr(2);
            } else {
                if (i + 1 == argc) return bad(c, arg, needs_argument);
                value = argv[++i];
                whole = value;
            }
        } else {
            return bad(c, arg, unknown_option);
        }

        switch (id) {
        case option::help:
            c.what = command_line::action::help;
            return c;
        case option::version:
            c.what = command_line::action::version;
            return c;
        case option::encoding:
            if (!has_value || !read_encoding(value, c.texts)) return bad(c, whole, bad_encoding);
            break;
        case option::jobs:
            if (!has_value)
                c.jobs = 0;
            else if (!read_jobs(value, c.jobs))
                return bad(c, whole, bad_jobs);
            break;
        }
    }
    if (!c.numbers.empty()) c.what = command_line::action::numbers;
    return c;
}

bool read_number_argument(std::string_view s, std::uint64_t& n) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    // Below 2^63 - 1 = 9223372036854775807 by the same argument as the
    // dialogue's reading: v*10 + d <= max exactly when v < max/10, or
    // v == max/10 and d <= max%10.
    constexpr std::uint64_t max = (std::uint64_t{1} << 63) - 1;
    std::uint64_t v = 0;
    for (const char c : s) {
        if (!is_digit(c)) return false;
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (v > max / 10 || (v == max / 10 && d > max % 10)) return false;
        v = v * 10 + d;
    }
    if (v < 2) return false;
    n = v;
    return true;
}

}  // namespace fenjie
