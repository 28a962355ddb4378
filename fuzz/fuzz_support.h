#pragma once

// Shared by the fuzz targets: a finding is reported by aborting, which
// libFuzzer records as a crash together with the input.

#include "common/failure.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

namespace kel::fuzz {

[[noreturn]] inline void finding(const char *what, const QString &text, const QString &detail = {})
{
    std::fprintf(stderr, "FINDING: %s\n  input (UTF-16 as UTF-8): '%s'\n  %s\n", what, text.toUtf8().constData(),
                 detail.toUtf8().constData());
    std::abort();
}

// Runs a conversion; false when it failed with exactly the expected text.
// Any other exception, or a failure with another text, is a finding.
template <typename F>
bool converts(F &&convert, const QString &text, const QString &expectedFailure)
{
    try {
        convert();
        return true;
    } catch (const Failure &failure) {
        if (failure.text() != expectedFailure)
            finding("unexpected failure text", text, failure.text());
        return false;
    }
}

} // namespace kel::fuzz
