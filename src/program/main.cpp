// fenjie: writes each positive integer it reads as the product of its prime
// factors, smallest first, as in 30 = 2×3×5.
//
// The dialogue: a banner, then again and again a prompt, a number read from
// standard input and its factorisation.  A number of 1 or less, input that
// holds no number, or the end of the input ends the run.  Numbers given on
// the command line are factorised instead, one result line each, with no
// banner and no prompts (command_line.hpp).  With --jobs, numbers are
// factorised on several threads and their answers still written in order
// (jobs.hpp).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "command_line.hpp"
#include "console.hpp"
#include "jobs.hpp"
#include <fenjie/factorize.hpp>

#ifndef FENJIE_VERSION
#define FENJIE_VERSION "unknown"
#endif

namespace {

using namespace fenjie;

// "30 = 2×3×5": the number, " = ", its factors joined by the sign.
// Precondition: number >= 2, so that f holds at least one factor.
void write_result(output_piece& out, std::uint64_t number, const factorization& f) {
    out.decimal(number);
    out.ascii(" = ");
    out.decimal(f.prime[0]);
    for (int i = 1; i < f.count; ++i) {
        out.text(times);
        out.decimal(f.prime[i]);
    }
}

// The most a result line can take: at most 63 factors, so well inside the
// output buffer.
std::size_t result_room(const factorization& f) {
    constexpr std::size_t digits = output_piece::decimal_room;
    return digits + 3 + static_cast<std::size_t>(f.count) * (times.most() + digits);
}

// A number's answer in the dialogue: its result line, then the prompt for
// the next number.  The prompt belongs to the answer so that, when answers
// come later than the numbers are read (--jobs), it still comes after them.
// Each answer is one piece of output, room for it made once.
void write_dialogue_answer(std::uint64_t number, const factorization& f) {
    output_piece out(1 + result_room(f) + prompt.most());
    out.ascii("\n");
    write_result(out, number, f);
    out.text(prompt);
}

// A number argument's answer: its result line, with a line end.
void write_argument_answer(std::uint64_t number, const factorization& f) {
    output_piece out(result_room(f) + 1);
    write_result(out, number, f);
    out.ascii("\n");
}

void write_all_answers(void* owed) { static_cast<answers*>(owed)->write_all(); }

// An argument as a message shows it, in quotes, with every control byte
// shown as '?' so that it cannot move the cursor or change the terminal.
std::string quoted(std::string_view arg) {
    std::string s = "'";
    for (const char c : arg) s += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return s + "'";
}

// Each argument's result line in turn; a bad argument gets a message on
// standard error instead, and makes the exit status 1.
int factorize_arguments(const command_line& c) {
    answers owed(c.jobs, write_argument_answer);
    int status = 0;
    for (const std::string_view arg : c.numbers) {
        std::uint64_t number = 0;
        if (read_number_argument(arg, number)) {
            owed.add(number);
        } else {
            owed.write_all();  // the message comes after the answers before it
            const std::string shown = quoted(arg);
            write_error({ascii(shown), not_a_number});
            status = 1;
        }
    }
    owed.write_all();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const command_line c = read_command_line(argc, argv);
    console_open(c.texts);
    switch (c.what) {
    case command_line::action::help:
        write_text(usage);
        return console_close(0);
    case command_line::action::version:
        write_ascii("fenjie " FENJIE_VERSION "\n"
                    "Copyright (c) 2026 the fenjie developers.\n"
                    "MIT License: see the LICENSE file that comes with fenjie.\n");
        return console_close(0);
    case command_line::action::bad_usage: {
        const std::string shown = quoted(c.offender);
        write_error({ascii(shown), *c.problem});
        write_error_text(usage);
        return console_close(2);
    }
    case command_line::action::numbers:
        return console_close(factorize_arguments(c));
    case command_line::action::dialogue:
        break;
    }

    answers owed(c.jobs, write_dialogue_answer);
    console_before_wait(write_all_answers, &owed);
    write_text(banner);
    write_text(prompt);
    for (;;) {
        std::int64_t number = 1;  // stays 1 when no number can be read
        read_number(number);
        discard_byte();  // normally the line end typed after the number
        if (number <= 1) break;

        // Factorised and written, with the next prompt, now or (--jobs) as
        // soon as the answers before it are out.
        owed.add(static_cast<std::uint64_t>(number));
    }
    owed.write_all();
    return console_close(0);
}
