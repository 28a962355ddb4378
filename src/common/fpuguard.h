#pragma once

#include <cstdint>
#include <limits>

namespace kel {

// The figures are defined in the x87 80-bit type: a 64-bit mantissa and
// rounding to nearest on every operation. The type alone does not give that;
// the x87 control word does, and it is per thread and anyone's to change. A
// Windows thread starts at 53 bits, and a hook DLL, a printer driver's dialog
// or a Direct3D device may set 53 bits on the GUI thread; at 53 bits the
// worked figures change (164,6 instead of 164,599).
static_assert(std::numeric_limits<long double>::digits == 64, "long double must be the x87 80-bit type");

// The control word's fields: exception masks (bits 0-5), precision control
// (bits 8-9, 11 = 64 bits) and rounding control (bits 10-11, 00 = nearest).
inline constexpr std::uint16_t x87ExceptionMasks = 0x003F;
inline constexpr std::uint16_t x87PrecisionBits = 0x0300;
inline constexpr std::uint16_t x87RoundingBits = 0x0C00;
inline constexpr std::uint16_t x87Precision64 = 0x0300;

inline std::uint16_t x87ControlWord() noexcept
{
    std::uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

inline void setX87ControlWord(std::uint16_t word) noexcept { asm volatile("fldcw %0" : : "m"(word) : "memory"); }

// Clears the exception flags. A flag left set traps at the next x87
// instruction once its exception is unmasked.
inline void clearX87Exceptions() noexcept { asm volatile("fnclex" : : : "memory"); }

// The control word the figures need, keeping the bits they do not depend
// on. All exceptions are masked as well: a failure is told by its result (an
// infinity, a NaN) and checked, so an unmasked overflow must not trap.
constexpr std::uint16_t x87WordForFigures(std::uint16_t found) noexcept
{
    return static_cast<std::uint16_t>(
        (found & ~(x87ExceptionMasks | x87PrecisionBits | x87RoundingBits)) | x87ExceptionMasks | x87Precision64);
}

// For as long as it lives, the x87 unit computes the figures' way; then the
// control word it found is back, also when a Failure leaves the scope.
// Every entry point of the number rules and the models holds one, so the
// caller's setting never matters. Usually the word is right already, and
// the guard costs one store of the control word and a comparison; nested
// guards find the right word and do nothing more.
class FpuGuard {
public:
    FpuGuard() noexcept : found_(x87ControlWord())
    {
        const std::uint16_t wanted = x87WordForFigures(found_);
        if (wanted != found_) [[unlikely]] {
            changed_ = true;
            setX87ControlWord(wanted);
        }
    }
    ~FpuGuard()
    {
        if (changed_) [[unlikely]] {
            // What the figures raised under the masks (an overflow already
            // reported, an inexact result) would trap at the caller's next
            // x87 instruction once its unmasked word is back.
            if ((found_ & x87ExceptionMasks) != x87ExceptionMasks)
                clearX87Exceptions();
            setX87ControlWord(found_);
        }
    }
    FpuGuard(const FpuGuard &) = delete;
    FpuGuard &operator=(const FpuGuard &) = delete;

    // Ties values to this point of the code. The compiler orders arithmetic
    // by its data alone: it may compute an operation before the guard set
    // the word, or after the word is back, and did so for toDouble's store to
    // a double. Operands pinned after the guard and results pinned before
    // the scope ends are computed under the guard's word.
    template <typename... T>
    static void pin(T &...values) noexcept
    {
        (pinOne(values), ...);
    }

private:
    template <typename T>
    static void pinOne(T &value) noexcept
    {
        asm volatile("" : "+m"(value));
    }
    // In its register: a round trip through memory would cost more than
    // the guard itself.
    static void pinOne(long double &value) noexcept { asm volatile("" : "+t"(value)); }
    static void pinOne(double &value) noexcept { asm volatile("" : "+x"(value)); }

    std::uint16_t found_;
    bool changed_ = false;
};

} // namespace kel
