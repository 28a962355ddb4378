#pragma once

#include "common/numbers.h"

#include <cstdint>

namespace kel {

// Checked extended arithmetic. Every operation tests its own result instead
// of relying on floating-point exception flags, which the optimiser moves
// around: x / 0 fails with division by zero, 0 / 0 and NaN from non-NaN
// operands with invalid operation, infinity from finite operands with
// overflow. Results too small to represent simply become (sub)normal or 0.
// Each operation, and toDouble, runs under its own FpuGuard, cheap when
// nested.
Extended checkedAdd(Extended a, Extended b);
Extended checkedSub(Extended a, Extended b);
Extended checkedMul(Extended a, Extended b);
Extended checkedDiv(Extended a, Extended b);

// A value of the extended type whose operators are the checked operations,
// so model code can be written in the order and grouping of its formulas.
class Ext {
public:
    constexpr Ext() = default;
    constexpr Ext(Extended v) : v_(v) {} // NOLINT: implicit on purpose
    static Ext fromInt(std::int64_t i) { return Ext(static_cast<Extended>(i)); }
    constexpr Extended value() const { return v_; }

    friend Ext operator+(Ext a, Ext b) { return checkedAdd(a.v_, b.v_); }
    friend Ext operator-(Ext a, Ext b) { return checkedSub(a.v_, b.v_); }
    friend Ext operator*(Ext a, Ext b) { return checkedMul(a.v_, b.v_); }
    friend Ext operator/(Ext a, Ext b) { return checkedDiv(a.v_, b.v_); }
    friend Ext operator-(Ext a) { return Ext(-a.v_); }

private:
    Extended v_ = 0;
};

inline QString floatToStr(Ext value) { return floatToStr(value.value()); }

// Truncation toward zero to a 64-bit integer; infinities, NaN and
// magnitudes of 2^63 or more are an invalid operation. These three hold a
// guard too, so a direct call neither traps on an unmasked exception nor
// depends on the caller's word.
std::int64_t truncToInt64(Extended value);

// The 32-bit ceiling: low 32 bits of the truncation, plus one when a
// positive fraction remains (wraps beyond the 32-bit range).
std::int32_t ceil32(Extended value);

// The true ceiling toward +infinity of a value inside the 64-bit range:
// truncation plus one when a positive fraction remains, no wrap.
std::int64_t ceil64(Extended value);

// Rounds to the nearest double; a value beyond the double range is an
// overflow.
double toDouble(Extended value);

// A double as an extended value (exact), under the guard: a stored figure
// read back for the extended number format.
Extended toExtended(double value);

// 32-bit signed arithmetic that wraps, done in unsigned arithmetic.
std::int32_t wrapAdd32(std::int32_t a, std::int32_t b);
std::int32_t wrapMul32(std::int32_t a, std::int32_t b);

} // namespace kel
