#pragma once

// Shared by the fuzz targets: a finding is reported by aborting, which
// libFuzzer records as a crash together with the input.

#include "common/failure.h"
#include "common/fpuguard.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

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

// A control word the caller may have left: 53 or 24 bits, a directed
// rounding, unmasked exceptions. Picked by the input's size, so that the
// corpus keeps what its bytes mean.
inline std::uint16_t foreignControlWord(std::size_t size)
{
    static constexpr std::uint16_t words[] = {0x027F, 0x007F, 0x0B7F, 0x067F, 0x0F7F, 0x1372};
    return words[size % std::size(words)];
}

// Runs f with the thread's x87 control word set to word and returns what f
// returns (or passes its Failure on); the word must be back as it was set.
template <typename F>
auto underControlWord(std::uint16_t word, const QString &text, F &&f) -> decltype(f())
{
    const std::uint16_t own = x87ControlWord();
    const auto giveBack = [&] {
        const std::uint16_t left = x87ControlWord();
        clearX87Exceptions();
        setX87ControlWord(own);
        if (left != word)
            finding("the x87 control word was not given back", text,
                    QStringLiteral("set %1, left %2").arg(word, 0, 16).arg(left, 0, 16));
    };
    clearX87Exceptions();
    setX87ControlWord(word);
    try {
        auto result = f();
        giveBack();
        return result;
    } catch (...) {
        giveBack();
        throw;
    }
}

} // namespace kel::fuzz
