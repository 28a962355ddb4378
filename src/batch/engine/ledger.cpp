#include "batch/engine/ledger.h"

#include "batch/engine/packed.h"

#include <bit>
#include <cstring>

namespace kel::batch {

namespace {

// The key: 0 and the code, or 1 and the name, in UTF-16. The payload: the
// order added, row, scenario, mask, the name's length (for a municipality
// keyed by its code, else 0), the values, the name. Every part up to the
// name has an even length, so the name's characters stay aligned as the
// sorted runs keep a record's start.
constexpr std::size_t valueBytes = 10; // the sign, exponent and 64-bit significand
static_assert(sizeof(Extended) >= valueBytes);

QStringView textAt(const char *p, std::size_t size)
{
    return QStringView(reinterpret_cast<const char16_t *>(p), qsizetype(size));
}

} // namespace

Extended Ledger::Entry::value(int slot) const
{
    const unsigned below = mask & ((1U << slot) - 1U);
    const int at = std::popcount(below);
    // The bytes beyond the ten are padding, zero as a fresh value's.
    Extended v = 0;
    std::memcpy(&v, values_ + std::size_t(at) * valueBytes, valueBytes);
    return v;
}

void Ledger::add(qint64 row, int scenario, QStringView code, QStringView name, const Values &values)
{
    const bool byName = code.isEmpty();
    const QStringView keyText = byName ? name : code;
    std::uint16_t mask = 0;
    for (int s = 0; s < slotCount; ++s)
        if (values[std::size_t(s)])
            mask = std::uint16_t(mask | (1U << s));
    const std::size_t nameSize = byName ? 0 : std::size_t(name.size());
    PackedOut key(key_);
    key.put<std::uint16_t>(byName ? 1 : 0);
    key.bytes(reinterpret_cast<const char *>(keyText.utf16()), 2 * std::size_t(keyText.size()));
    PackedOut out(payload_);
    out.put<std::uint64_t>(next_++);
    out.put<qint64>(row);
    out.put<std::int32_t>(scenario);
    out.put<std::uint16_t>(mask);
    out.put<std::uint32_t>(std::uint32_t(nameSize));
    for (int s = 0; s < slotCount; ++s)
        if (values[std::size_t(s)]) {
            const Extended x = *values[std::size_t(s)];
            out.bytes(reinterpret_cast<const char *>(&x), valueBytes);
        }
    if (nameSize)
        out.bytes(reinterpret_cast<const char *>(name.utf16()), 2 * nameSize);
    entries_.add({key_.data(), key_.size()}, {payload_.data(), payload_.size()});
}

void Ledger::walk(const Visit &visit) const
{
    std::vector<char> lastKey;
    bool any = false;
    entries_.walk([&](std::string_view key, std::string_view payload) {
        const bool first = !any || key.size() != lastKey.size()
                           || std::memcmp(key.data(), lastKey.data(), key.size()) != 0;
        if (first) {
            lastKey.assign(key.begin(), key.end());
            any = true;
        }
        PackedIn in(payload.data());
        Entry e;
        e.seq = in.get<std::uint64_t>();
        e.row = in.get<qint64>();
        e.scenario = in.get<std::int32_t>();
        e.mask = in.get<std::uint16_t>();
        const std::size_t nameSize = in.get<std::uint32_t>();
        e.values_ = in.take(valueBytes * std::size_t(std::popcount(unsigned(e.mask))));
        const QStringView keyText = textAt(key.data() + 2, (key.size() - 2) / 2);
        std::uint16_t kind;
        std::memcpy(&kind, key.data(), 2);
        if (kind == 1) {
            e.name = keyText;
        } else {
            e.code = keyText;
            e.name = textAt(in.take(2 * nameSize), nameSize);
        }
        visit(e, first);
    });
}

} // namespace kel::batch
