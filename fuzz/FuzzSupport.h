#pragma once

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

// A broken invariant is a finding: name it and abort, so that libFuzzer keeps the input.
// (assert would vanish in an optimised build.)
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition);           \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

// The application object that Qt models and timers need, made once for the fuzzer's run.
inline void startQtApplication()
{
    static int argc = 1;
    static char name[] = "orvanel-fuzz";
    static char *argv[] = { name, nullptr };
    static const QCoreApplication application(argc, argv);
}
