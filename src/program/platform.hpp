// The operating system, behind a handful of functions.  platform.cpp is the
// only file that calls POSIX or Windows; everything else is standard C++.
//
// On Windows, standard input, output and error are the C runtime's
// (msvcrt.dll) descriptors 0, 1 and 2 in their usual text mode: a line feed
// goes out as CR LF, CR LF comes in as a line feed, and Ctrl-Z ends the
// input.  An output stream that is a console is written as wide characters
// instead (text_target::wide_console), its line feeds still as CR LF.
#pragma once

#include <cstddef>

namespace fenjie {

// The two streams fenjie writes to.
enum class stream { output, error };

// Reads at most `size` bytes of standard input into `buffer`, waiting only
// until some are available.  Returns the number read, 0 at the end of the
// input, or a negative number on a read error, with errno saying why.
long platform_read(char* buffer, std::size_t size);

// Whether standard input has bytes (or its end) ready, so that the next
// platform_read returns without waiting.  False when unsure: a caller that
// then prepares for a wait loses nothing but time.
bool platform_input_ready();

// Writes all `size` bytes to `s`.  Returns false if that failed, with errno
// saying why (EPIPE when the reader has gone away).
bool platform_write(stream s, const char* buffer, std::size_t size);

// How `s` wants its text.  Called once per stream, before any write to it.
enum class text_target {
    bytes,          // a pipe, a file, or a terminal whose locale is not UTF-8
    utf8_terminal,  // a POSIX terminal under a UTF-8 locale
    wide_console,   // a Windows console: platform_write takes UTF-8 and
                    // shows it as UTF-16, whatever the console's code page
};
text_target platform_text_target(stream s);

}  // namespace fenjie
