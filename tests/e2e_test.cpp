// The whole program, byte for byte: each case feeds fenjie some input, or
// some arguments, and compares every byte it writes to standard output and
// to standard error, and its exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_texts.hpp"
#include "run_program.hpp"
#include "texts.hpp"

namespace {

using fenjie_test::as_written;
using fenjie_test::fenjie_command;
using fenjie_test::gbk;
using fenjie_test::result_line;
using fenjie_test::run_program;
using fenjie_test::utf8;

// The output of a run that factorises `lines` in turn and then ends at the
// prompt that follows the last of them ('*' for the multiplication sign).
std::string session(std::initializer_list<std::string> lines) {
    std::string s = gbk.banner + gbk.prompt;
    for (const std::string& l : lines) s += result_line(gbk, l) + gbk.prompt;
    return s;
}

struct dialogue_case {
    const char* name;
    std::string input;
    std::string output;
};

// Shown by name when a case fails, rather than as raw bytes.
void PrintTo(const dialogue_case& c, std::ostream* os) { *os << c.name; }

class Dialogue : public testing::TestWithParam<dialogue_case> {};

TEST_P(Dialogue, WritesExactBytesAndExitsZero) {
    const dialogue_case& c = GetParam();
    const auto r = run_program(fenjie_command(), c.input);
    EXPECT_EQ(r.out, as_written(c.output));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

const std::string max_line = "9223372036854775807 = 7*7*73*127*337*92737*649657";

INSTANTIATE_TEST_SUITE_P(
    Cases, Dialogue,
    testing::Values(
        // The worked example of the banner, and the basic forms.
        dialogue_case{"thirty", "30\n1\n", session({"30 = 2*3*5"})},
        dialogue_case{"primes_alone", "2\n7\n0\n", session({"2 = 2", "7 = 7"})},
        dialogue_case{"repeated_factors", "4\n360\n210\n1\n",
                      session({"4 = 2*2", "360 = 2*2*2*3*3*5", "210 = 2*3*5*7"})},
        // The ends of the run: 1, 0, negatives, letters, end of input.
        dialogue_case{"one_ends", "1\n30\n", session({})},
        dialogue_case{"zero_ends", "0\n", session({})},
        dialogue_case{"negative_ends", "-30\n", session({})},
        dialogue_case{"letter_first", "abc\n30\n", session({})},
        dialogue_case{"letter_later", "30\nx\n12\n", session({"30 = 2*3*5"})},
        dialogue_case{"empty_input", "", session({})},
        dialogue_case{"only_blanks", " \n\t\r\n", session({})},
        dialogue_case{"end_without_line_end", "30", session({"30 = 2*3*5"})},
        dialogue_case{"end_after_line_end", "30\n", session({"30 = 2*3*5"})},
        dialogue_case{"sign_alone", "+\n30\n", session({})},
        dialogue_case{"minus_alone", "-\n30\n", session({})},
        dialogue_case{"sign_then_blank", "+ 30\n", session({})},
        dialogue_case{"double_sign", "--3\n", session({})},
        // Several numbers on one line, and what separates them.
        dialogue_case{"point_splits", "12.5\n", session({"12 = 2*2*3", "5 = 5"})},
        dialogue_case{"letters_after", "12abc\n30\n", session({"12 = 2*2*3"})},
        dialogue_case{"blank_separated", "12 30\n", session({"12 = 2*2*3", "30 = 2*3*5"})},
        dialogue_case{"many_blanks_between", "12   \t 30\n", session({"12 = 2*2*3", "30 = 2*3*5"})},
        dialogue_case{"comma_then_blank", "12, 30\n", session({"12 = 2*2*3", "30 = 2*3*5"})},
        dialogue_case{"two_separators", "12,,30\n", session({"12 = 2*2*3"})},
        dialogue_case{"sign_as_separator", "12+30\n", session({"12 = 2*2*3", "30 = 2*3*5"})},
        dialogue_case{"minus_after_separator", "12,-30\n5\n", session({"12 = 2*2*3"})},
        dialogue_case{"multibyte_separator", std::string("12\xa3\xac") + "30\n",
                      session({"12 = 2*2*3"})},
        // Signs and leading zeros.
        dialogue_case{"plus_sign", "+12\n", session({"12 = 2*2*3"})},
        dialogue_case{"leading_zeros", "007\n", session({"7 = 7"})},
        dialogue_case{"many_leading_zeros", std::string(5000, '0') + "30\n",
                      session({"30 = 2*3*5"})},
        dialogue_case{"signed_zeros", "+0030\n-000\n", session({"30 = 2*3*5"})},
        // Blank lines and line ends.
        dialogue_case{"blank_lines_skipped", "\n\n\n30\n", session({"30 = 2*3*5"})},
        dialogue_case{"crlf_line_ends", "30\r\n12\r\n1\r\n", session({"30 = 2*3*5", "12 = 2*2*3"})},
        dialogue_case{"form_feed_and_vtab", "\f\v30\n", session({"30 = 2*3*5"})},
        dialogue_case{"nul_byte_ends", std::string("30\n") + '\0' + "12\n",
                      session({"30 = 2*3*5"})},
        dialogue_case{"ctrl_z_ends", std::string("30\n\x1a") + "12\n", session({"30 = 2*3*5"})},
        // Right after a number, Ctrl-Z is the byte thrown away on Linux but
        // the end of the input in the Windows runtime's text mode.
        dialogue_case{"ctrl_z_after_number", std::string("30\x1a") + "12\n",
                      fenjie_test::windows_line_ends() ? session({"30 = 2*3*5"})
                                                       : session({"30 = 2*3*5", "12 = 2*2*3"})},
        // The edges of the 64-bit range.
        dialogue_case{"largest_number", "9223372036854775807\n", session({max_line})},
        dialogue_case{"largest_with_zeros", "0009223372036854775807\n", session({max_line})},
        dialogue_case{"one_past_largest", "9223372036854775808\n30\n", session({})},
        dialogue_case{"far_past_largest", "99999999999999999999999\n30\n", session({})},
        dialogue_case{"past_largest_later", "30\n18446744073709551617\n", session({"30 = 2*3*5"})},
        dialogue_case{"smallest_number", "-9223372036854775808\n30\n", session({})},
        dialogue_case{"below_smallest", "-9223372036854775809\n30\n", session({})},
        // Factors above 2^31 and 2^32 keep all their digits.
        dialogue_case{"factor_above_2_32", "8589934622\n", session({"8589934622 = 2*4294967311"})},
        // Every length of number read and written, around the places where
        // digits are taken eight at a time: 7, 8 and 9 digits, 16 and 17.
        dialogue_case{
            "digit_lengths",
            "1234567\n12345678\n99999989\n100000000\n200000014\n9999999967\n"
            "9999999999999937\n10000000000000000\n10000000000000061\n",
            session({"1234567 = 127*9721", "12345678 = 2*3*3*47*14593", "99999989 = 99999989",
                     "100000000 = 2*2*2*2*2*2*2*2*5*5*5*5*5*5*5*5", "200000014 = 2*100000007",
                     "9999999967 = 9999999967", "9999999999999937 = 9999999999999937",
                     "10000000000000000 = "
                     "2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*5*5*5*5*5*5*5*5*5*5*5*5*5*5*5*5",
                     "10000000000000061 = 10000000000000061"})},
        dialogue_case{"digits_then_letters", "1234567xy\n30\n", session({"1234567 = 127*9721"})},
        // Products of two primes of 12, 16 and 17 bits, as the engine splits
        // rests of up to 34 bits (by square roots in double precision).
        dialogue_case{"balanced_products_to_34_bits", "16777207\n4294049777\n17178558473\n",
                      session({"16777207 = 4093*4099", "4294049777 = 65521*65537",
                               "17178558473 = 131063*131071"})},
        dialogue_case{"semiprime", "1000000016000000063\n",
                      session({"1000000016000000063 = 1000000007*1000000009"})},
        dialogue_case{"large_prime", "9223372036854775783\n",
                      session({"9223372036854775783 = 9223372036854775783"})},
        dialogue_case{"power_of_two", "4611686018427387904\n",
                      session({"4611686018427387904 = "
                               "2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*"
                               "2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2*2"})},
        dialogue_case{"prime_square", "9223371994482243049\n",
                      session({"9223371994482243049 = 3037000493*3037000493"})}),
    [](const testing::TestParamInfo<dialogue_case>& info) { return std::string(info.param.name); });

// --- The command line -------------------------------------------------------

// Which texts a case expects is checked here; that each text is right in
// both encodings is the texts test's job.
const std::string usage_gbk(fenjie::usage.gbk);
const std::string usage_utf8(fenjie::usage.utf8);

// The line on standard error for a bad argument or option, GBK.
std::string complaint(const std::string& quoted, const fenjie::text& problem) {
    return "fenjie: " + quoted + std::string(problem.gbk) + "\n";
}
std::string bad_number(const std::string& quoted) {
    return complaint(quoted, fenjie::not_a_number);
}

// Result lines as the arguments get them: no leading line feed, one line
// end each ('*' for the sign).
std::string lines(const fenjie_test::texts& t, std::initializer_list<std::string> ls) {
    std::string s;
    for (const std::string& l : ls) s += result_line(t, l).substr(1) + "\n";
    return s;
}
std::string lines(std::initializer_list<std::string> ls) { return lines(gbk, ls); }

struct command_case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

void PrintTo(const command_case& c, std::ostream* os) { *os << c.name; }

class CommandLine : public testing::TestWithParam<command_case> {};

TEST_P(CommandLine, WritesExactBytesAndStatus) {
    const command_case& c = GetParam();
    std::vector<std::string> argv = fenjie_command();
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = run_program(argv, c.input);
    EXPECT_EQ(r.out, as_written(c.out));
    EXPECT_EQ(r.err, as_written(c.err));
    EXPECT_EQ(r.status, c.status);
}

const std::string version_text = "fenjie " FENJIE_VERSION "\n"
                                 "Copyright (c) 2026 the fenjie developers.\n"
                                 "MIT License: see the LICENSE file that comes with fenjie.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        // Help and version: standard output, status 0, whatever else is given.
        command_case{"help", {"--help"}, "", usage_gbk, "", 0},
        command_case{"help_short", {"-h"}, "", usage_gbk, "", 0},
        command_case{"help_abbreviated", {"--he"}, "", usage_gbk, "", 0},
        command_case{"help_after_number", {"30", "--help"}, "", usage_gbk, "", 0},
        command_case{"help_in_utf8", {"--encoding=utf-8", "-h"}, "", usage_utf8, "", 0},
        command_case{"version", {"--version"}, "30\n", version_text, "", 0},
        command_case{"version_abbreviated", {"--vers"}, "", version_text, "", 0},
        // Numbers as arguments: no banner, no prompt, standard input unread.
        command_case{"numbers",
                     {"30", "360", "2"},
                     "12\n",
                     lines({"30 = 2*3*5", "360 = 2*2*2*3*3*5", "2 = 2"}),
                     "",
                     0},
        command_case{"number_edges",
                     {"9223372036854775807", "+007", "0002"},
                     "",
                     lines({max_line, "7 = 7", "2 = 2"}),
                     "",
                     0},
        command_case{
            "large_factors",
            {"8589934622", "9223371994482243049"},
            "",
            lines({"8589934622 = 2*4294967311", "9223371994482243049 = 3037000493*3037000493"}),
            "",
            0},
        // Bad numbers: one line each on standard error, the rest still done.
        command_case{"bad_numbers_named",
                     {"abc", "30", "1", "-5", "12.5", "99999999999999999999", "12"},
                     "",
                     lines({"30 = 2*3*5", "12 = 2*2*3"}),
                     bad_number("'abc'") + bad_number("'1'") + bad_number("'-5'") +
                         bad_number("'12.5'") + bad_number("'99999999999999999999'"),
                     1},
        command_case{"one_past_largest",
                     {"9223372036854775808"},
                     "",
                     "",
                     bad_number("'9223372036854775808'"),
                     1},
        command_case{"zero_and_signs",
                     {"0", "+", "-", "+-3", " 30", "30 "},
                     "",
                     "",
                     bad_number("'0'") + bad_number("'+'") + bad_number("'-'") +
                         bad_number("'+-3'") + bad_number("' 30'") + bad_number("'30 '"),
                     1},
        command_case{"empty_argument", {""}, "", "", bad_number("''"), 1},
        command_case{"control_bytes_shown_safely", {"4\x1b[2J"}, "", "", bad_number("'4?[2J'"), 1},
        command_case{"double_dash_ends_options",
                     {"--", "--help", "30"},
                     "",
                     lines({"30 = 2*3*5"}),
                     bad_number("'--help'"),
                     1},
        // Encodings, for results and for the dialogue.
        command_case{
            "numbers_in_utf8", {"--encoding=utf-8", "30"}, "", lines(utf8, {"30 = 2*3*5"}), "", 0},
        command_case{"encoding_as_next_argument",
                     {"--encoding", "UTF8", "12"},
                     "",
                     lines(utf8, {"12 = 2*2*3"}),
                     "",
                     0},
        command_case{"encoding_gbk", {"--enc=GBK", "12"}, "", lines({"12 = 2*2*3"}), "", 0},
        command_case{"dialogue_in_utf8",
                     {"--encoding=utf-8"},
                     "30\n1\n",
                     utf8.banner + utf8.prompt + result_line(utf8, "30 = 2*3*5") + utf8.prompt,
                     "",
                     0},
        command_case{
            "dialogue_in_gbk", {"--encoding=gbk"}, "30\n1\n", session({"30 = 2*3*5"}), "", 0},
        // Threads: the same lines, in the same order.
        command_case{"jobs_forms",
                     {"-j", "3", "-j2", "--jobs=4", "--jobs", "-j0", "30", "12", "7"},
                     "",
                     lines({"30 = 2*3*5", "12 = 2*2*3", "7 = 7"}),
                     "",
                     0},
        command_case{"jobs_in_dialogue",
                     {"--jobs=3"},
                     "30\n12 7\n1\n",
                     session({"30 = 2*3*5", "12 = 2*2*3", "7 = 7"}),
                     "",
                     0},
        command_case{"jobs_with_bad_numbers",
                     {"-j", "4", "30", "x", "1000000016000000063"},
                     "",
                     lines({"30 = 2*3*5", "1000000016000000063 = 1000000007*1000000009"}),
                     bad_number("'x'"),
                     1},
        command_case{"jobs_not_a_number",
                     {"--jobs=many"},
                     "",
                     "",
                     complaint("'--jobs=many'", fenjie::bad_jobs) + usage_gbk,
                     2},
        command_case{"jobs_too_many",
                     {"-j", "1025"},
                     "",
                     "",
                     complaint("'1025'", fenjie::bad_jobs) + usage_gbk,
                     2},
        command_case{"jobs_without_value",
                     {"-j"},
                     "",
                     "",
                     complaint("'-j'", fenjie::needs_argument) + usage_gbk,
                     2},
        // Bad options: a message, then the usage, on standard error; status 2,
        // and nothing done.
        command_case{"unknown_option",
                     {"--frobnicate", "30"},
                     "",
                     "",
                     complaint("'--frobnicate'", fenjie::unknown_option) + usage_gbk,
                     2},
        command_case{"unknown_short_option",
                     {"-x"},
                     "",
                     "",
                     complaint("'-x'", fenjie::unknown_option) + usage_gbk,
                     2},
        command_case{"lone_dash_option",
                     {"--="},
                     "",
                     "",
                     complaint("'--='", fenjie::unknown_option) + usage_gbk,
                     2},
        command_case{"encoding_without_value",
                     {"--encoding"},
                     "",
                     "",
                     complaint("'--encoding'", fenjie::needs_argument) + usage_gbk,
                     2},
        command_case{"encoding_unknown",
                     {"--encoding=latin1", "30"},
                     "",
                     "",
                     complaint("'--encoding=latin1'", fenjie::bad_encoding) + usage_gbk,
                     2},
        command_case{"encoding_empty",
                     {"--encoding="},
                     "",
                     "",
                     complaint("'--encoding='", fenjie::bad_encoding) + usage_gbk,
                     2},
        command_case{"version_with_value",
                     {"--version=2"},
                     "",
                     "",
                     complaint("'--version=2'", fenjie::takes_no_argument) + usage_gbk,
                     2},
        command_case{"bad_option_in_utf8",
                     {"--encoding=utf-8", "--nope"},
                     "",
                     "",
                     "fenjie: '--nope'" + std::string(fenjie::unknown_option.utf8) + "\n" +
                         usage_utf8,
                     2}),
    [](const testing::TestParamInfo<command_case>& info) { return std::string(info.param.name); });

}  // namespace
