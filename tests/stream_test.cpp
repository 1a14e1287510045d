// The real program on hostile streams: inputs far larger than its buffers,
// random bytes, a closed standard input, an output that cannot be written
// and a reader that goes away.  Each run must end as the dialogue says, in
// memory that does not grow with the input; a failed read or write must
// stop the run at once with status 1 and say why.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "expected_texts.hpp"
#include "fuzz/dialogue_model.hpp"
#include "run_program.hpp"

namespace {

using fenjie_test::fenjie_command;
using fenjie_test::run_options;
using fenjie_test::run_program;
using fenjie_test::run_result;

const std::string& banner = fenjie_test::gbk.banner;
const std::string& prompt = fenjie_test::gbk.prompt;
const std::string& times = fenjie_test::gbk.times;

constexpr std::size_t megabyte = std::size_t{1} << 20;

// How far above a run on tiny input a run's peak memory may go.  The
// program's own buffers are fixed; this covers the noise of the runtime
// (and of the sanitizers' runtime in the sanitized build).
constexpr long memory_margin_kib = 2048;

// A file that is written piece by piece, so that no large input is ever
// held by the test, and removed at the end of the test.
struct input_file {
    std::string path;
    std::ofstream stream;

    input_file() {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/fenjie-stream-XXXXXX";
        const int fd = mkstemp(path.data());
        if (fd < 0) std::abort();
        close(fd);
        stream.open(path, std::ios::binary | std::ios::trunc);
    }
    ~input_file() { std::remove(path.c_str()); }
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    void repeat(const std::string& piece, std::size_t total_bytes) {
        std::string block;
        while (block.size() < megabyte) block += piece;
        for (std::size_t written = 0; written < total_bytes; written += block.size()) {
            const std::size_t n = std::min(block.size(), total_bytes - written);
            stream.write(block.data(), static_cast<std::streamsize>(n));
        }
    }
    void add(const std::string& s) {
        stream.write(s.data(), static_cast<std::streamsize>(s.size()));
    }
    const std::string& done() {
        stream.close();
        return path;
    }
};

run_result run_on_file(const std::string& path) {
    run_options o;
    o.input_path = path;
    return run_program(fenjie_command(), "", o);
}

// Peak memory of a run on tiny input, from the test's present state.
long tiny_run_kib() { return run_program(fenjie_command(), "1\n").max_rss_kib; }

std::string result(std::uint64_t n, const std::vector<std::uint64_t>& factors) {
    std::string s = "\n" + std::to_string(n) + " =";
    for (std::size_t i = 0; i < factors.size(); ++i)
        s += (i == 0 ? " " : times) + std::to_string(factors[i]);
    return s;
}

// --- Inputs of 100 MB ------------------------------------------------------

struct huge_case {
    const char* name;
    std::function<void(input_file&)> write;
    std::string output;
};

void PrintTo(const huge_case& c, std::ostream* os) { *os << c.name; }

class HugeInput : public testing::TestWithParam<huge_case> {};

TEST_P(HugeInput, EndsRightInFixedMemory) {
    const huge_case& c = GetParam();
    input_file f;
    c.write(f);
    const long tiny = tiny_run_kib();
    const run_result r = run_on_file(f.done());
    EXPECT_EQ(r.out, c.output);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_LE(r.max_rss_kib, tiny + memory_margin_kib) << "tiny input: " << tiny << " KiB";
}

const std::size_t hundred_mb = 100 * megabyte;

INSTANTIATE_TEST_SUITE_P(
    Streams, HugeInput,
    testing::Values(
        // Out of range after its 19th digit: the run ends there, without
        // reading the rest of the line.
        huge_case{"digits_line",
                  [](input_file& f) {
                      f.repeat("1234567890", hundred_mb);
                      f.add("\n30\n");
                  },
                  banner + prompt},
        // White space of every kind is skipped, and brings no prompt.
        huge_case{"blanks_before_number",
                  [](input_file& f) {
                      f.repeat(" \t\n\v\f\r", hundred_mb);
                      f.add("30\n");
                  },
                  banner + prompt + result(30, {2, 3, 5}) + prompt},
        // Leading zeros count for nothing, however many.
        huge_case{"zeros_before_number",
                  [](input_file& f) {
                      f.repeat("0", hundred_mb);
                      f.add("30\n");
                  },
                  banner + prompt + result(30, {2, 3, 5}) + prompt},
        huge_case{"zeros_before_largest",
                  [](input_file& f) {
                      f.add("+");
                      f.repeat("0", hundred_mb);
                      f.add("9223372036854775807\n");
                  },
                  banner + prompt +
                      result(9223372036854775807u, {7, 7, 73, 127, 337, 92737, 649657}) + prompt},
        huge_case{"zeros_before_out_of_range",
                  [](input_file& f) {
                      f.add("-");
                      f.repeat("0", hundred_mb);
                      f.add("9223372036854775809\n30\n");
                  },
                  banner + prompt}),
    [](const testing::TestParamInfo<huge_case>& i) { return std::string(i.param.name); });

// --- A million numbers -----------------------------------------------------

// 2, 3, ..., 1000001 one per line: every result is checked against a sieve
// of smallest prime factors, and memory stays what a tiny run needs.
TEST(MillionNumbers, AllRightInFixedMemory) {
    constexpr std::uint64_t first = 2, last = 1000001;
    input_file f;
    {
        std::string block;
        for (std::uint64_t n = first; n <= last; ++n) {
            block += std::to_string(n) + "\n";
            if (block.size() > megabyte) f.add(block), block.clear();
        }
        f.add(block);
    }
    const long tiny = tiny_run_kib();
    const run_result r = run_on_file(f.done());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_LE(r.max_rss_kib, tiny + memory_margin_kib) << "tiny input: " << tiny << " KiB";

    std::vector<std::uint32_t> smallest(last + 1, 0);
    for (std::uint32_t p = 2; p <= last; ++p)
        if (smallest[p] == 0)
            for (std::uint32_t m = p; m <= last; m += p)
                if (smallest[m] == 0) smallest[m] = p;
    std::string expected = banner + prompt;
    std::vector<std::uint64_t> factors;
    for (std::uint64_t n = first; n <= last; ++n) {
        factors.clear();
        for (std::uint64_t m = n; m > 1; m /= smallest[m]) factors.push_back(smallest[m]);
        expected += result(n, factors) + prompt;
    }
    // Not EXPECT_EQ: the strings are 45 MB.
    std::size_t lines = 0;
    for (char c : r.out) lines += c == '=' ? 1 : 0;
    EXPECT_EQ(lines, 1 + (last - first + 1)) << "result lines, banner included";
    if (r.out != expected) {
        std::size_t at = 0;
        while (at < r.out.size() && at < expected.size() && r.out[at] == expected[at]) ++at;
        ADD_FAILURE() << "output differs from byte " << at << ": got \""
                      << r.out.substr(at > 40 ? at - 40 : 0, 80) << "\"";
    }
}

// --- Random bytes ----------------------------------------------------------

// Numbers of 1 to 20 digits, some with a sign or leading zeros, each
// followed by one byte that cannot continue it (any of them, NUL
// included) and some white space; after them random bytes of every value.
std::string random_stream(std::uint32_t seed, std::size_t numbers) {
    std::mt19937_64 rng(seed);
    const auto below = [&](std::uint64_t n) { return rng() % n; };
    std::string s;
    for (std::size_t k = 0; k < numbers; ++k) {
        if (below(10) == 0) s += '+';
        if (below(10) == 0) s.append(below(5) + 1, '0');
        const std::uint64_t digits = below(20) + 1;
        s += static_cast<char>('2' + below(8));
        for (std::uint64_t d = 1; d < digits; ++d) s += static_cast<char>('0' + below(10));
        char end;
        do end = static_cast<char>(below(256));
        while (end >= '0' && end <= '9');
        s += end;
        for (std::uint64_t b = below(4); b > 0; --b) s += " \t\n\v\f\r"[below(6)];
    }
    for (int k = 0; k < 4096; ++k) s += static_cast<char>(below(256));
    return s;
}

TEST(RandomBytes, DialogueAgreesWithModel) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        const std::string input = random_stream(seed, 20000);
        const run_result r = run_program(fenjie_command(), input);
        EXPECT_EQ(fenjie_model::check_dialogue(input, r.out), "") << "seed " << seed;
        EXPECT_EQ(r.err, "") << "seed " << seed;
        EXPECT_EQ(r.status, 0) << "seed " << seed;
    }
    // Bytes of every value from the start: the run ends at the first one
    // that is neither white space nor the start of a number.
    std::mt19937_64 rng(5);
    for (int run = 0; run < 64; ++run) {
        std::string input(4096, '\0');
        for (char& c : input) c = static_cast<char>(rng() % 256);
        const run_result r = run_program(fenjie_command(), input);
        EXPECT_EQ(fenjie_model::check_dialogue(input, r.out), "") << "run " << run;
        EXPECT_EQ(r.status, 0) << "run " << run;
    }
}

// --- Several threads --------------------------------------------------------

// Runs fenjie on `input`, or on `args`, with --jobs=N.
run_result with_jobs(unsigned jobs, const std::string& input,
                     const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv = fenjie_command();
    argv.push_back("--jobs=" + std::to_string(jobs));
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, input);
}

// Hard numbers (products of two primes near 2^31, which take tens of
// microseconds) between easy ones, so that answers finish out of order on
// eight threads; some inputs end early at a bad byte or a 1, and the
// random streams end in random bytes.
TEST(Jobs, SameBytesOnOneAndEightThreads) {
    std::mt19937_64 rng(13);
    const std::uint64_t primes[] = {2147483647, 2147483629, 2147483587,
                                    2147483579, 3037000493, 3037000453};
    const auto hard = [&] { return std::to_string(primes[rng() % 4] * primes[4 + rng() % 2]); };
    std::vector<std::string> inputs;
    for (std::uint32_t seed : {21u, 22u}) inputs.push_back(random_stream(seed, 20000));
    for (int k = 0; k < 4; ++k) {
        std::string s;
        for (int i = 0; i < 3000; ++i) {
            const std::uint64_t pick = rng() % 8;
            s += pick == 0 ? hard() : std::to_string(rng() >> (pick * 7 + 1));
            s += " \n\t,"[rng() % 4];
        }
        if (k == 1) s += "1\n30\n";                            // ends at a 1
        if (k == 2) s += "x12\n30\n";                          // ends at a byte that is no number
        if (k == 3) s += std::string("12\n") + '\0' + "30\n";  // ends at a NUL
        inputs.push_back(s);
    }
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const run_result one = with_jobs(1, inputs[k]);
        const run_result eight = with_jobs(8, inputs[k]);
        EXPECT_EQ(one.status, 0) << "input " << k;
        EXPECT_TRUE(one.out == eight.out) << "input " << k << ": output differs";
        EXPECT_EQ(one.err, eight.err) << "input " << k;
        EXPECT_EQ(one.status, eight.status) << "input " << k;
    }
    // Numbers as arguments, bad ones among them: the same lines on both
    // streams, and the same status.
    std::vector<std::string> args;
    for (int i = 0; i < 2000; ++i) {
        const std::uint64_t pick = rng() % 10;
        args.push_back(pick == 0   ? hard()
                       : pick == 1 ? "bad" + std::to_string(i)
                                   : std::to_string(rng() >> 1));
    }
    const run_result one = with_jobs(1, "", args);
    const run_result eight = with_jobs(8, "", args);
    EXPECT_EQ(one.status, 1);
    EXPECT_TRUE(one.out == eight.out) << "arguments: output differs";
    EXPECT_EQ(one.err, eight.err);
    EXPECT_EQ(one.status, eight.status);
}

// --- Standard input closed -------------------------------------------------

// Descriptor 0 closed, not merely empty: there is no input, and the run
// ends as on an empty one.
TEST(ClosedInput, EndsLikeEmptyInput) {
    run_options o;
    o.close_stdin = true;
    const run_result r = run_program(fenjie_command(), "", o);
    EXPECT_EQ(r.out, banner + prompt);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// --- Input that cannot be read ----------------------------------------------

// As in `fenjie < /tmp`: the banner and the prompt, then the reason.
TEST(FailedInput, DirectorySaysWhyAndFails) {
    run_options o;
    o.input_path = "/";
    const run_result r = run_program(fenjie_command(), "", o);
    EXPECT_EQ(r.out, banner + prompt);
    EXPECT_EQ(r.err, "fenjie: read error: Is a directory\n");
    EXPECT_EQ(r.status, 1);
}

// --- Output that cannot be written -----------------------------------------

// Enough input to keep the program busy for long if it went on after a
// failed write: how much of it was read shows whether it stopped.
constexpr std::size_t busy_input_bytes = 8 * megabyte;

TEST(FailedOutput, FullDiskStopsAtOnce) {
    input_file f;
    f.repeat("12\n", busy_input_bytes);
    run_options o;
    o.input_path = f.done();
    o.output_path = "/dev/full";
    const run_result r = run_program(fenjie_command(), "", o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fenjie: write error: No space left on device\n");
    EXPECT_LE(r.input_read, static_cast<long long>(megabyte)) << "went on reading";

    // Numbers as arguments fail the same way.
    std::vector<std::string> argv = fenjie_command();
    argv.insert(argv.end(), {"30", "12"});
    const run_result a = run_program(argv, "", o);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.err, "fenjie: write error: No space left on device\n");
}

struct reader_case {
    const char* name;
    bool ignore_sigpipe;
};

void PrintTo(const reader_case& c, std::ostream* os) { *os << c.name; }

class ReaderGoesAway : public testing::TestWithParam<reader_case> {};

// As in `yes 12 | fenjie | head -c 100`: the first 100 bytes are right, and
// then the run ends, killed by SIGPIPE or, with SIGPIPE ignored, with
// status 1 after the failed write.
TEST_P(ReaderGoesAway, StopsAtOnceWithFailure) {
    input_file f;
    f.repeat("12\n", busy_input_bytes);
    run_options o;
    o.input_path = f.done();
    o.reader_takes = 100;
    o.ignore_sigpipe = GetParam().ignore_sigpipe;
    const run_result r = run_program(fenjie_command(), "", o);
    std::string expected = banner;
    while (expected.size() < 100) expected += prompt + result(12, {2, 2, 3});
    EXPECT_EQ(r.out, expected.substr(0, 100));
    if (GetParam().ignore_sigpipe)
        EXPECT_EQ(r.status, 1);
    else
        EXPECT_TRUE(r.status == 128 + SIGPIPE || r.status == 1) << "status " << r.status;
    EXPECT_EQ(r.err, "");
    EXPECT_LE(r.input_read, static_cast<long long>(megabyte)) << "went on reading";
}

INSTANTIATE_TEST_SUITE_P(Streams, ReaderGoesAway,
                         testing::Values(reader_case{"sigpipe_default", false},
                                         reader_case{"sigpipe_ignored", true}),
                         [](const testing::TestParamInfo<reader_case>& i) {
                             return std::string(i.param.name);
                         });

// As in `(echo 12; head -20 semiprimes) | fenjie --jobs=2 | head -c 100`:
// with threads the output goes out in the same pieces as with one, so a
// reader that goes away after the first of them leaves fenjie with the
// same status.  The slow numbers are still being worked on when the input
// ends; had their answers gone out in a write of their own after the
// others, that write would meet the closed pipe.
TEST(ReaderGoesAway, SameStatusWithAndWithoutThreads) {
    std::string input = "12\n";
    for (int i = 0; i < 20; ++i) input += "9223371994482243049\n";  // 3037000493^2
    for (int i = 0; i < 20; ++i) input += "1000000016000000063\n";  // 1000000007 * 1000000009
    for (const bool ignore : {false, true}) {
        for (int run = 0; run < 5; ++run) {
            int status[2] = {-1, -1};
            for (const int jobs : {1, 2}) {
                std::vector<std::string> argv = fenjie_command();
                argv.push_back("--jobs=" + std::to_string(jobs));
                run_options o;
                o.reader_takes = 100;
                o.ignore_sigpipe = ignore;
                status[jobs - 1] = run_program(argv, input, o).status;
            }
            EXPECT_EQ(status[0], 0) << "one thread, SIGPIPE " << (ignore ? "ignored" : "default");
            EXPECT_EQ(status[1], status[0]) << "run " << run;
        }
    }
}

}  // namespace
