// Writes to standard output through platform_write in pieces cut inside
// characters, for the screen test (screen_test.sh) to read off a Windows
// console.  The console layer never cuts one of its own texts; this shows
// what the platform layer does when a caller does, line by line:
//     A分解B   one byte per write
//     C分解D   解 (E8 A7 A3) cut after its second byte
//     E�F     a lead byte (E5), then a byte that cannot continue it: U+FFFD
//     �G      a continuation byte (88) with nothing before it: U+FFFD
//     H×I     × (C3 97) cut after its first byte, the rest in a write of
//             over 8 KiB: 3000 lines of "×" follow, and the first piece of
//             that write ends inside one of them
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform.hpp"

namespace {

void write(const char* s, std::size_t size) {
    if (!fenjie::platform_write(fenjie::stream::output, s, size)) std::exit(1);
}

}  // namespace

// clang-format off  (literals split where a \x escape would swallow a letter)
int main() {
    (void)fenjie::platform_text_target(fenjie::stream::output);
    const char* const first = "A\xe5\x88\x86\xe8\xa7\xa3"
                              "B\n";
    for (std::size_t i = 0; i < std::strlen(first); ++i) write(first + i, 1);
    write("C\xe5\x88\x86\xe8\xa7", 6);
    write("\xa3"
          "D\n",
          3);
    write("E\xe5", 2);
    write("F\n", 2);
    write("\x88"
          "G\n",
          3);
    write("H\xc3", 2);
    std::string rest = "\x97"
                       "I\n";
    for (int i = 0; i < 3000; ++i) rest += "\xc3\x97\n";
    write(rest.data(), rest.size());
    return 0;
}
// clang-format on
