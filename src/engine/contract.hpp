// FENJIE_EXPECTS(condition): a precondition, checked where contracts are
// on and compiled out elsewhere.
//
// The engine's functions state what they require in a comment
// ("Precondition: ..."); where breaking it would give a wrong answer
// rather than a crash (an arithmetic used beyond its modulus bound, a lane
// width the code was not compiled for), the comment has a check beside it.
// CMake turns the checks on with FENJIE_CONTRACTS (the dev and sanitizer
// presets, and the engine the tests link); a release build of the program
// compiles none of them, so they cost nothing there.  A failed check
// stops the program at once (std::abort), naming the condition and where
// it is, for the sanitizer's or the test's report: nothing else of the
// engine writes anything.
#pragma once

#if defined(FENJIE_CHECK_CONTRACTS)

namespace fenjie::detail {
// Writes "fenjie: precondition failed: CONDITION (FILE:LINE)" to standard
// error and aborts (contract.cpp).
[[noreturn]] void contract_failed(const char* condition, const char* file, int line) noexcept;
}  // namespace fenjie::detail

#define FENJIE_EXPECTS(condition)                                                                  \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::fenjie::detail::contract_failed(#condition, __FILE__, __LINE__))

#else

// The condition is not evaluated, but stays an expression the compiler
// reads, so that a check cannot go stale unnoticed.
#define FENJIE_EXPECTS(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))

#endif
