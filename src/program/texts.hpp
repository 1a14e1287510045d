// fenjie's fixed texts, each in its two encodings.
//
// The GBK form (code page 936) is the program's own and goes to pipes, files
// and GBK terminals; the UTF-8 form is for terminals that show UTF-8 and for
// Windows consoles, which get it as wide characters.  Each GBK form is the
// UTF-8 form converted (tools/gbk-literal prints it); the tests check that
// every pair agrees.  Texts that belong to the dialogue hold their line feeds
// at the start, none at the end.
#pragma once

#include <cstddef>
#include <string_view>

namespace fenjie {

struct text {
    std::string_view gbk;
    std::string_view utf8;

    // The longer of the two forms: the room the text needs in either.
    constexpr std::size_t most() const {
        return gbk.size() > utf8.size() ? gbk.size() : utf8.size();
    }
};

// "\n分解质因数：把一个合数写成质因数的相乘。如：30 = 2×3×5"
// (Prime factorisation: writing a composite number as a product of prime
// factors.  For example: 30 = 2×3×5)
// clang-format off  (literals split where a \x escape would swallow a digit)
inline constexpr text banner = {
    "\n\xb7\xd6\xbd\xe2\xd6\xca\xd2\xf2\xca\xfd\xa3\xba\xb0\xd1\xd2\xbb\xb8\xf6"
    "\xba\xcf\xca\xfd\xd0\xb4\xb3\xc9\xd6\xca\xd2\xf2\xca\xfd\xb5\xc4\xcf\xe0"
    "\xb3\xcb\xa1\xa3\xc8\xe7\xa3\xba"
    "30 = 2\xa1\xc1"
    "3\xa1\xc1"
    "5",
    "\n分解质因数：把一个合数写成质因数的相乘。如：30 = 2×3×5",
};
// clang-format on

// "\n\n请输入一个正整数：" (Please enter a positive integer:)
inline constexpr text prompt = {
    "\n\n\xc7\xeb\xca\xe4\xc8\xeb\xd2\xbb\xb8\xf6\xd5\xfd\xd5\xfb\xca\xfd\xa3\xba",
    "\n\n请输入一个正整数：",
};

// "×", written before every factor but the first.
inline constexpr text times = {"\xa1\xc1", "×"};

// An ASCII text is the same in both encodings.
constexpr text ascii(std::string_view s) { return {s, s}; }

// The usage, for --help on standard output and after a bad option on
// standard error.
// clang-format off  (literals split where a \x escape would swallow a digit)
inline constexpr text usage = {
    "\xd3\xc3\xb7\xa8\xa3\xba"
    "fenjie [\xd1\xa1\xcf\xee]... [\xca\xfd]...\n"
    "Usage: fenjie [OPTION]... [NUMBER]...\n"
    "\xb0\xd1\xc3\xbf\xb8\xf6\xca\xfd\xd0\xb4\xb3\xc9\xd6\xca\xd2\xf2\xca\xfd\xb5\xc4\xb3\xcb\xbb"
    "\xfd\xa3\xac\xc8\xe7 30 = 2\xa1\xc1"
    "3\xa1\xc1"
    "5\xa3\xbb\xb2\xbb\xb8\xf8\xca\xfd\xca\xb1\xa3\xac\xd6\xf0\xb8\xf6\xd1\xaf\xce\xca\xa1\xa3\n"
    "Write each NUMBER as the product of its primes, like 30 = 2\xa1\xc1"
    "3\xa1\xc1"
    "5;\n"
    "with no NUMBER, ask for numbers one at a time.\n"
    "\n"
    "      --encoding=\xb1\xe0\xc2\xeb   \xce\xc4\xd7\xd6\xd3\xc3 gbk \xbb\xf2 "
    "utf-8\xa3\xa8\xc4\xac\xc8\xcf\xb0\xb4\xd6\xd5\xb6\xcb\xd1\xa1\xd4\xf1\xa3\xa9\n"
    "      --encoding=ENC    write the texts in gbk or utf-8\n"
    "                        (by default as the terminal shows them)\n"
    "  -j, --jobs[=N]        \xcd\xac\xca\xb1\xd3\xc3 N "
    "\xb8\xf6\xcf\xdf\xb3\xcc\xb7\xd6\xbd\xe2\xa3\xa8\xb2\xbb\xb8\xf8 N "
    "\xca\xb1\xd3\xc3\xc8\xab\xb2\xbf\xba\xcb\xd0\xc4\xa3\xa9\n"
    "                        factorise on N threads at once (all cores if no N)\n"
    "  -h, --help            \xcf\xd4\xca\xbe\xb4\xcb\xb0\xef\xd6\xfa\xb2\xa2\xcd\xcb\xb3\xf6 / "
    "display this help and exit\n"
    "      --version         \xcf\xd4\xca\xbe\xb0\xe6\xb1\xbe\xb2\xa2\xcd\xcb\xb3\xf6 / output "
    "version information and exit\n"
    "\n"
    "\xca\xfd\xca\xc7 2 \xb5\xbd 9223372036854775807 "
    "\xd6\xae\xbc\xe4\xb5\xc4\xca\xae\xbd\xf8\xd6\xc6\xd5\xfb\xca\xfd\xa1\xa3\n"
    "Each NUMBER is a decimal integer from 2 to 9223372036854775807.\n"
    "\xcd\xcb\xb3\xf6\xd7\xb4\xcc\xac\xa3\xba"
    "0 \xd5\xfd\xb3\xa3\xa3\xbb"
    "1 "
    "\xd3\xd0\xb2\xbb\xba\xcf\xb8\xf1\xb5\xc4\xca\xfd\xa3\xac\xbb\xf2\xb6\xc1\xd0\xb4\xca\xa7\xb0"
    "\xdc\xa3\xbb"
    "2 \xd1\xa1\xcf\xee\xd3\xd0\xce\xf3\xa1\xa3\n"
    "Exit status: 0 if all went well, 1 for a bad NUMBER or a failed read or\n"
    "write, 2 for a bad option.\n",
    "用法：fenjie [选项]... [数]...\n"
    "Usage: fenjie [OPTION]... [NUMBER]...\n"
    "把每个数写成质因数的乘积，如 30 = 2×3×5；不给数时，逐个询问。\n"
    "Write each NUMBER as the product of its primes, like 30 = 2×3×5;\n"
    "with no NUMBER, ask for numbers one at a time.\n"
    "\n"
    "      --encoding=编码   文字用 gbk 或 utf-8（默认按终端选择）\n"
    "      --encoding=ENC    write the texts in gbk or utf-8\n"
    "                        (by default as the terminal shows them)\n"
    "  -j, --jobs[=N]        同时用 N 个线程分解（不给 N 时用全部核心）\n"
    "                        factorise on N threads at once (all cores if no N)\n"
    "  -h, --help            显示此帮助并退出 / display this help and exit\n"
    "      --version         显示版本并退出 / output version information and exit\n"
    "\n"
    "数是 2 到 9223372036854775807 之间的十进制整数。\n"
    "Each NUMBER is a decimal integer from 2 to 9223372036854775807.\n"
    "退出状态：0 正常；1 有不合格的数，或读写失败；2 选项有误。\n"
    "Exit status: 0 if all went well, 1 for a bad NUMBER or a failed read or\n"
    "write, 2 for a bad option.\n",
};
// clang-format on

// After a quoted argument that is not a number fenjie can take.
inline constexpr text not_a_number = {
    ": \xb2\xbb\xca\xc7 2 \xb5\xbd 9223372036854775807 \xd6\xae\xbc\xe4\xb5\xc4\xd5\xfb\xca\xfd / "
    "not a whole number from 2 to 9223372036854775807",
    ": 不是 2 到 9223372036854775807 之间的整数 / not a whole number from 2 to 9223372036854775807",
};

// After a quoted option that fenjie does not know.
inline constexpr text unknown_option = {
    ": \xce\xde\xb7\xa8\xca\xb6\xb1\xf0\xb5\xc4\xd1\xa1\xcf\xee / unrecognized option",
    ": 无法识别的选项 / unrecognized option",
};

// After an option given without the value it needs.
inline constexpr text needs_argument = {
    ": \xb4\xcb\xd1\xa1\xcf\xee\xd0\xe8\xd2\xaa\xb2\xce\xca\xfd / option requires an argument",
    ": 此选项需要参数 / option requires an argument",
};

// After an option given a value it does not take.
inline constexpr text takes_no_argument = {
    ": \xb4\xcb\xd1\xa1\xcf\xee\xb2\xbb\xb4\xf8\xb2\xce\xca\xfd / option takes no argument",
    ": 此选项不带参数 / option takes no argument",
};

// After an --encoding that names neither encoding.
inline constexpr text bad_encoding = {
    ": \xb1\xe0\xc2\xeb\xd6\xbb\xc4\xdc\xca\xc7 gbk \xbb\xf2 utf-8 / the encoding must be gbk or "
    "utf-8",
    ": 编码只能是 gbk 或 utf-8 / the encoding must be gbk or utf-8",
};

// After a --jobs or -j whose value is not a number of threads.
inline constexpr text bad_jobs = {
    ": \xcf\xdf\xb3\xcc\xca\xfd\xd0\xeb\xca\xc7 0 \xb5\xbd 1024 "
    "\xd6\xae\xbc\xe4\xb5\xc4\xd5\xfb\xca\xfd / the number of jobs must be from 0 to 1024",
    ": 线程数须是 0 到 1024 之间的整数 / the number of jobs must be from 0 to 1024",
};

// Every text above, for the test that checks each pair.
inline constexpr text all_texts[] = {
    banner,       prompt,         times,          usage,
    not_a_number, unknown_option, needs_argument, takes_no_argument,
    bad_encoding, bad_jobs};

}  // namespace fenjie
