/*
 * Defines FUZZ_CHECK, which prints the file, line and text of a failed property to stderr and then
 * aborts, so the fuzzer keeps the input that caused it.
 */
#pragma once

// A property that does not hold stops the fuzzer with the input that broke it.

#include <cstdio>
#include <cstdlib>

// The do-while wrapper makes the macro a single statement, so it works after an unbraced if.
// Unlike assert, it is not removed by NDEBUG.
#define FUZZ_CHECK(condition)                                                                                                              \
    do {                                                                                                                                   \
        if (!(condition)) {                                                                                                                \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);                                          \
            std::abort();                                                                                                                  \
        }                                                                                                                                  \
    } while (false)
