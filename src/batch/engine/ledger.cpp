#include "batch/engine/ledger.h"

#include <bit>
#include <cstring>

namespace kel::batch {

namespace {

// The payload: seq, row, scenario, mask, the name's length, the values,
// the name (for a municipality keyed by its code). The key: 0 and the
// code, or 1 and the name, in UTF-16.
constexpr std::size_t valueBytes = 10; // the sign, exponent and 64-bit significand
static_assert(sizeof(Extended) >= valueBytes);
constexpr std::size_t seqAt = 0, rowAt = 8, scenarioAt = 16, maskAt = 20, nameSizeAt = 24, valuesAt = 28;

template <typename T>
T read(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void put(char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

QStringView textAt(const char *p, std::size_t size)
{
    // Records keep their characters at even offsets of aligned memory.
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
    const QStringView key = byName ? name : code;
    std::uint16_t mask = 0;
    std::size_t count = 0;
    for (int s = 0; s < slotCount; ++s)
        if (values[std::size_t(s)]) {
            mask = std::uint16_t(mask | (1U << s));
            ++count;
        }
    const std::size_t nameSize = byName ? 0 : std::size_t(name.size());
    const std::size_t keyBytes = 2 + 2 * std::size_t(key.size());
    const std::size_t payloadBytes = valuesAt + valueBytes * count + 2 * nameSize;
    record_.resize(keyBytes + payloadBytes);
    char *k = record_.data();
    put<std::uint16_t>(k, byName ? 1 : 0);
    std::memcpy(k + 2, key.utf16(), 2 * std::size_t(key.size()));
    char *p = k + keyBytes;
    put<std::uint64_t>(p + seqAt, next_++);
    put<qint64>(p + rowAt, row);
    put<std::int32_t>(p + scenarioAt, scenario);
    put<std::uint16_t>(p + maskAt, mask);
    put<std::uint32_t>(p + nameSizeAt, std::uint32_t(nameSize));
    char *v = p + valuesAt;
    for (int s = 0; s < slotCount; ++s)
        if (values[std::size_t(s)]) {
            const Extended x = *values[std::size_t(s)];
            std::memcpy(v, &x, valueBytes);
            v += valueBytes;
        }
    if (nameSize)
        std::memcpy(v, name.utf16(), 2 * nameSize);
    entries_.add({k, keyBytes}, {p, payloadBytes});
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
        const char *p = payload.data();
        Entry e;
        e.seq = read<std::uint64_t>(p + seqAt);
        e.row = read<qint64>(p + rowAt);
        e.scenario = read<std::int32_t>(p + scenarioAt);
        e.mask = read<std::uint16_t>(p + maskAt);
        e.values_ = p + valuesAt;
        const QStringView keyText = textAt(key.data() + 2, (key.size() - 2) / 2);
        if (read<std::uint16_t>(key.data()) == 1) {
            e.name = keyText;
        } else {
            e.code = keyText;
            const std::size_t nameSize = read<std::uint32_t>(p + nameSizeAt);
            e.name = textAt(e.values_ + valueBytes * std::size_t(std::popcount(unsigned(e.mask))), nameSize);
        }
        visit(e, first);
    });
}

} // namespace kel::batch
