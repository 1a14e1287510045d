// Runs a program as a child process on given input bytes and collects what
// it wrote, how it ended and how much memory it used.  Tests only: the
// program under test is a separate executable, exactly as a user runs it.
#pragma once

#include <string>
#include <vector>

namespace fenjie_test {

struct run_result {
    std::string out;       // everything written to standard output
    std::string err;       // everything written to standard error
    int status;            // exit status, or 128 + signal number
    long max_rss_kib;      // peak resident memory of the child
    long long input_read;  // bytes of the input the child had read when it ended
};

// How the child's standard streams are set up, beyond the defaults (input
// from a file holding the given bytes, output collected in full).
struct run_options {
    // If set, standard input is this existing file and `input` is unused:
    // for inputs too large to hold in the test.  (The child is forked from
    // the test, and Linux counts the forked image in its peak memory.)
    std::string input_path;
    // Start the child with descriptor 0 closed rather than on the input.
    bool close_stdin = false;
    // If set, standard output goes to this file (for example /dev/full)
    // and is not collected.
    std::string output_path;
    // If >= 0, standard output is a pipe whose reader takes this many
    // bytes (collected in `out`) and then closes its end.
    long reader_takes = -1;
    // Standard error goes where standard output goes (and `err` stays
    // empty), so that the order of the two shows in `out`.
    bool error_to_output = false;
    // Start the child with SIGPIPE ignored, so that a write to a closed
    // pipe fails with EPIPE instead of killing it.
    bool ignore_sigpipe = false;
    // Changes to the child's environment, in order: "NAME=value" sets a
    // variable, a bare "NAME" removes it.
    std::vector<std::string> environment;
};

// The environment changes that give the child the locale `locale`: LC_ALL
// and LC_CTYPE removed, LANG set to it, or removed too when it is empty.
std::vector<std::string> with_locale(const std::string& locale);

// argv[0] is looked up on PATH when it holds no slash.  The input is given
// through a file, so any size works without a feeding thread.
run_result run_program(const std::vector<std::string>& argv, const std::string& input);
run_result run_program(const std::vector<std::string>& argv, const std::string& input,
                       const run_options& options);

// The command that runs fenjie: $FENJIE_RUNNER (for example "wine"), if set,
// then $FENJIE_PROGRAM, then the words of $FENJIE_ARGS (for example
// "--jobs=4"), if set: every test of the program runs again that way.
std::vector<std::string> fenjie_command();

// True when $FENJIE_WINDOWS is set: the program is the Windows build, whose
// runtime writes each line feed as CR LF.
bool windows_line_ends();

}  // namespace fenjie_test
