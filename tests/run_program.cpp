#include "run_program.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace fenjie_test {
namespace {

std::string temp_path(const char* tag) {
    const char* dir = std::getenv("TMPDIR");
    std::string path =
        std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/fenjie-" + tag + "-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) std::abort();
    close(fd);
    return path;
}

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The words of the environment variable `name`, none when it is unset.
std::vector<std::string> words_of(const char* name) {
    std::vector<std::string> words;
    if (const char* value = std::getenv(name); value != nullptr) {
        std::istringstream in(value);
        for (std::string w; in >> w;) words.push_back(w);
    }
    return words;
}

// True when argv starts with the words of $FENJIE_RUNNER (for example
// "wine"), so that the program runs through another program.
bool through_runner(const std::vector<std::string>& argv) {
    const std::vector<std::string> runner = words_of("FENJIE_RUNNER");
    return !runner.empty() && argv.size() >= runner.size() &&
           std::equal(runner.begin(), runner.end(), argv.begin());
}

run_result run_once(const std::vector<std::string>& argv, const std::string& input,
                    const run_options& options) {
    const bool own_input = options.input_path.empty();
    const std::string in_path = own_input ? temp_path("in") : options.input_path;
    const bool collect = options.output_path.empty() && options.reader_takes < 0;
    const std::string out_path = collect ? temp_path("out") : options.output_path;
    const std::string err_path = temp_path("err");
    if (own_input) {
        std::ofstream f(in_path, std::ios::binary);
        f.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    // Opened here, so the child's descriptor 0 shares its file offset with
    // this one: afterwards the offset tells how far the child read.
    const int in = open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
    int pipe_ends[2] = {-1, -1};
    if (in < 0 || (options.reader_takes >= 0 && pipe2(pipe_ends, O_CLOEXEC) != 0)) std::abort();
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        const int out = options.reader_takes >= 0
                            ? pipe_ends[1]
                            : open(out_path.c_str(), O_WRONLY | (collect ? O_TRUNC : 0));
        const int err = options.error_to_output ? out : open(err_path.c_str(), O_WRONLY | O_TRUNC);
        dup2(out, 1);
        dup2(err, 2);
        if (options.close_stdin)
            close(0);
        else
            dup2(in, 0);
        for (const std::string& change : options.environment) {
            const std::size_t equals = change.find('=');
            if (equals == std::string::npos)
                unsetenv(change.c_str());
            else
                setenv(change.substr(0, equals).c_str(), change.c_str() + equals + 1, 1);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    run_result r;
    if (options.reader_takes >= 0) {
        close(pipe_ends[1]);
        char buffer[4096];
        while (r.out.size() < static_cast<std::size_t>(options.reader_takes)) {
            const std::size_t want = std::min(
                sizeof buffer, static_cast<std::size_t>(options.reader_takes) - r.out.size());
            const ssize_t n = read(pipe_ends[0], buffer, want);
            if (n <= 0) break;
            r.out.append(buffer, static_cast<std::size_t>(n));
        }
        close(pipe_ends[0]);
    }
    int wstatus = 0;
    rusage usage{};
    wait4(pid, &wstatus, 0, &usage);
    if (collect) r.out = slurp(out_path);
    r.err = slurp(err_path);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.max_rss_kib = usage.ru_maxrss;
    r.input_read = lseek(in, 0, SEEK_CUR);
    close(in);
    if (own_input) std::remove(in_path.c_str());
    if (collect) std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    return r;
}

}  // namespace

run_result run_program(const std::vector<std::string>& argv, const std::string& input) {
    return run_program(argv, input, run_options{});
}

// Wine now and then fails to start a program at all, even with one server
// kept for the whole run: the child then ends with status 1 having read,
// written and said nothing.  fenjie ends so only when its reader has gone
// (a write that fails with EPIPE is not worth a message), so through a
// runner such a run, where no reader goes away, is tried again, up to three
// times in all.  A fault of the program that looked like this would still
// fail every try, and the test with it.
run_result run_program(const std::vector<std::string>& argv, const std::string& input,
                       const run_options& options) {
    run_result r = run_once(argv, input, options);
    for (int tries = 1; tries < 3 && through_runner(argv) && options.reader_takes < 0 &&
                        r.status == 1 && r.out.empty() && r.err.empty() && r.input_read == 0;
         ++tries) {
        sleep(1);
        r = run_once(argv, input, options);
    }
    return r;
}

std::vector<std::string> fenjie_command() {
    std::vector<std::string> argv = words_of("FENJIE_RUNNER");
    const char* program = std::getenv("FENJIE_PROGRAM");
    argv.emplace_back(program != nullptr ? program : "fenjie");
    for (std::string& w : words_of("FENJIE_ARGS")) argv.push_back(std::move(w));
    return argv;
}

std::vector<std::string> with_locale(const std::string& locale) {
    if (locale.empty()) return {"LC_ALL", "LC_CTYPE", "LANG"};
    return {"LC_ALL", "LC_CTYPE", "LANG=" + locale};
}

bool windows_line_ends() { return std::getenv("FENJIE_WINDOWS") != nullptr; }

}  // namespace fenjie_test
