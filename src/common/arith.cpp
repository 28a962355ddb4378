#include "common/arith.h"

#include "common/failure.h"
#include "common/fpuguard.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace kel {

namespace {

// Classifies a result computed from the given operands.
Extended checked(Extended result, Extended a, Extended b)
{
    if (std::isnan(result)) {
        if (std::isnan(a) || std::isnan(b))
            return result;
        throw Failure(failure_text::invalidOperation);
    }
    if (std::isinf(result) && std::isfinite(a) && std::isfinite(b))
        throw Failure(failure_text::overflow);
    return result;
}

// One operation under the guard's word, its operands and result pinned so
// that the compiler cannot compute it before the word is set or after it
// is back.
template <typename Operation>
Extended guarded(Extended a, Extended b, Operation operation)
{
    const FpuGuard guard;
    FpuGuard::pin(a, b);
    Extended result = operation(a, b);
    FpuGuard::pin(result);
    return checked(result, a, b);
}

} // namespace

Extended checkedAdd(Extended a, Extended b)
{
    return guarded(a, b, [](Extended x, Extended y) { return x + y; });
}

Extended checkedSub(Extended a, Extended b)
{
    return guarded(a, b, [](Extended x, Extended y) { return x - y; });
}

Extended checkedMul(Extended a, Extended b)
{
    return guarded(a, b, [](Extended x, Extended y) { return x * y; });
}

Extended checkedDiv(Extended a, Extended b)
{
    if (b == 0 && !std::isnan(a)) {
        if (a == 0)
            throw Failure(failure_text::invalidOperation);
        throw Failure(failure_text::divisionByZero);
    }
    return guarded(a, b, [](Extended x, Extended y) { return x / y; });
}

// The conversion is exact, and so is the fraction left by the truncation at
// 64 bits. At fewer bits the fraction of a deep subnormal rounds to 0 (at 24
// bits the smallest step is 2^-16405, so 3.7E-4940 had the ceiling 0), and
// an inexact conversion or fraction raises the precision exception, a
// subnormal operand the denormal one, either of which traps when the
// caller left it unmasked. Hence the guard.
std::int64_t truncToInt64(Extended value)
{
    const FpuGuard guard;
    FpuGuard::pin(value);
    constexpr Extended limit = 9223372036854775808.0L; // 2^63
    if (!std::isfinite(value) || std::fabs(value) >= limit)
        throw Failure(failure_text::invalidOperation);
    std::int64_t whole = static_cast<std::int64_t>(value);
    FpuGuard::pin(whole);
    return whole;
}

std::int32_t ceil32(Extended value)
{
    const FpuGuard guard;
    FpuGuard::pin(value);
    const std::int64_t whole = truncToInt64(value);
    std::uint32_t low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole));
    bool fraction = value - static_cast<Extended>(whole) > 0;
    FpuGuard::pin(fraction);
    if (fraction)
        low += 1u;
    return static_cast<std::int32_t>(low);
}

std::int64_t ceil64(Extended value)
{
    const FpuGuard guard;
    FpuGuard::pin(value);
    const std::int64_t whole = truncToInt64(value);
    bool fraction = value - static_cast<Extended>(whole) > 0;
    FpuGuard::pin(fraction);
    if (fraction) {
        // 2^63 - 0.5 is an extended value: its ceiling leaves the range.
        if (whole == std::numeric_limits<std::int64_t>::max())
            throw Failure(failure_text::invalidOperation);
        return whole + 1;
    }
    return whole;
}

// A double widened to the extended type. The widening is exact, but the
// x87 load of a subnormal double raises the denormal exception, which traps
// when the caller left it unmasked: a BRO total of 1E-310 t ended a batch
// with SIGFPE.
Extended toExtended(double value)
{
    const FpuGuard guard;
    FpuGuard::pin(value);
    Extended e = static_cast<Extended>(value);
    FpuGuard::pin(e);
    return e;
}

// The store to a double rounds by the control word's rounding field.
double toDouble(Extended value)
{
    const FpuGuard guard;
    FpuGuard::pin(value);
    double d = static_cast<double>(value);
    FpuGuard::pin(d);
    if (std::isinf(d) && std::isfinite(value))
        throw Failure(failure_text::overflow);
    return d;
}

std::int32_t wrapAdd32(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrapMul32(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

} // namespace kel
