#pragma once

#include "batch/engine/columns.h"
#include "common/numbers.h"

#include <QHash>
#include <algorithm>
#include <QString>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace kel::batch {

// Items appended one after another into blocks of a fixed size: a table of
// any length grows by one block at a time, never copying what it holds
// into an array twice its size, as a growing vector would, with both in
// memory for the moment of the copy.
template <typename T, std::size_t perBlock = (std::size_t(1) << 16)>
class BlockList {
public:
    BlockList() = default;
    BlockList(const BlockList &) = default;
    BlockList &operator=(const BlockList &) = default;
    // What is moved from is empty, as a vector would be, and may be filled again.
    BlockList(BlockList &&other) noexcept
        : blocks_(std::move(other.blocks_)), size_(std::exchange(other.size_, 0))
    {
    }
    BlockList &operator=(BlockList &&other) noexcept
    {
        blocks_ = std::move(other.blocks_);
        size_ = std::exchange(other.size_, 0);
        other.blocks_.clear();
        return *this;
    }

    void push_back(const T &item)
    {
        if (size_ % perBlock == 0) {
            blocks_.emplace_back();
            blocks_.back().reserve(perBlock);
        }
        blocks_.back().push_back(item);
        ++size_;
    }
    const T &operator[](std::size_t i) const { return blocks_[i / perBlock][i % perBlock]; }
    T &operator[](std::size_t i) { return blocks_[i / perBlock][i % perBlock]; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T &back() const { return (*this)[size_ - 1]; }

private:
    std::vector<std::vector<T>> blocks_;
    std::size_t size_ = 0;
};

// What the comparison of scenarios keeps of each row summed: its
// municipality and scenario as small indices, and only the figures it
// computed, packed one after another. A row of every figure takes 24 bytes
// and 10 a figure, the extended type's own bytes without the padding it has
// in memory. Each municipality is kept once, its code and name as UTF-16 in
// one store of characters and found again through a table of indices:
// about 50 bytes beside its characters, where a hash of strings takes four
// times that.
class Ledger {
public:
    // The inhabitants go beside the figures, as the rates' denominator.
    static constexpr int inhabitantsSlot = figureCount;
    static constexpr int slotCount = figureCount + 1;

    struct Entry {
        qint64 row = 0;
        std::int32_t scenario = 0;
        std::int32_t place = 0;
        std::uint32_t first = 0; // the entry's first value, counted in values
        std::uint16_t mask = 0;  // which slotCount it holds

        bool has(int slot) const { return (mask >> slot) & 1U; }
    };

    // The place of a row, a municipality: its code, or its name where it
    // has no code.
    int placeOf(const QString &code, const QString &name)
    {
        const std::size_t hash = keyHash(code, name);
        if (slots_.empty() || 2 * (places_.size() + 1) > slots_.size())
            rehash(std::max<std::size_t>(1024, 2 * slots_.size()));
        const std::size_t m = slots_.size() - 1;
        for (std::size_t i = hash & m;; i = (i + 1) & m) {
            const std::int32_t at = slots_[i];
            if (at < 0) {
                const int index = int(places_.size());
                // The code and the name one after the other.
                const std::uint64_t at = store(code);
                store(name);
                places_.push_back({at, std::uint32_t(hash), std::uint32_t(code.size()), std::uint32_t(name.size())});
                slots_[i] = index;
                return index;
            }
            const PlaceText &p = places_[std::size_t(at)];
            if (p.hash == std::uint32_t(hash) && sameKey(p, code, name))
                return at;
        }
    }
    std::size_t placeCount() const { return places_.size(); }
    QString code(int place) const
    {
        const PlaceText &p = places_[std::size_t(place)];
        return text(p.at, p.codeSize);
    }
    QString name(int place) const
    {
        const PlaceText &p = places_[std::size_t(place)];
        return text(p.at + p.codeSize, p.nameSize);
    }

    void add(qint64 row, int scenario, int place, const std::array<std::optional<Extended>, slotCount> &values)
    {
        Entry e{row, scenario, place, std::uint32_t(values_.size()), 0};
        for (int s = 0; s < slotCount; ++s)
            if (values[std::size_t(s)]) {
                e.mask = std::uint16_t(e.mask | (1U << s));
                const Extended v = *values[std::size_t(s)];
                Packed packed;
                std::memcpy(packed.data(), &v, valueBytes);
                values_.push_back(packed);
            }
        entries_.push_back(e);
    }

    // The scenario of an index, as the accounting spells it.
    void nameScenario(int index, const QString &name)
    {
        if (scenarios_.size() <= std::size_t(index))
            scenarios_.resize(std::size_t(index) + 1);
        scenarios_[std::size_t(index)] = name;
    }
    const std::vector<QString> &scenarios() const { return scenarios_; }

    // A row that computed nothing: in no total and no pair, but named.
    void idle(qint64 row, int scenario) { idle_.push_back({row, scenario}); }

    // The value of a slot the entry holds.
    Extended value(const Entry &e, int slot) const
    {
        std::uint32_t at = e.first;
        for (int s = 0; s < slot; ++s)
            at += e.has(s) ? 1 : 0;
        // The bytes beyond the ten are padding, zero as a fresh value's.
        Extended v = 0;
        std::memcpy(&v, values_[at].data(), valueBytes);
        return v;
    }
    std::optional<Extended> valueIf(const Entry &e, int slot) const
    {
        return e.has(slot) ? std::optional<Extended>(value(e, slot)) : std::nullopt;
    }

    const BlockList<Entry> &entries() const { return entries_; }
    struct Idle {
        qint64 row;
        int scenario;
    };
    const std::vector<Idle> &idleRows() const { return idle_; }

private:
    // The sign, exponent and 64-bit significand of x86-64's long double.
    static constexpr std::size_t valueBytes = 10;
    static_assert(sizeof(Extended) >= valueBytes);
    using Packed = std::array<unsigned char, valueBytes>;

    struct PlaceText {
        std::uint64_t at; // the code's first character, the name's after it
        std::uint32_t hash;
        std::uint32_t codeSize, nameSize;
    };

    // A code, or a name where there is none: the two never meet, as a
    // name's key is marked.
    static std::size_t keyHash(const QString &code, const QString &name)
    {
        return code.isEmpty() ? qHash(QStringView(name), 1) : qHash(QStringView(code), 0);
    }
    bool sameKey(const PlaceText &p, const QString &code, const QString &name) const
    {
        if (code.isEmpty())
            return p.codeSize == 0 && viewEquals(p.at, p.nameSize, name);
        return viewEquals(p.at, p.codeSize, code);
    }
    std::uint64_t store(const QString &s)
    {
        const std::uint64_t at = characters_.size();
        for (const QChar c : s)
            characters_.push_back(c.unicode());
        return at;
    }
    // The characters of a text, which may span two blocks of the store.
    QString text(std::uint64_t at, std::uint32_t size) const
    {
        QString s(qsizetype(size), Qt::Uninitialized);
        for (std::uint32_t i = 0; i < size; ++i)
            s[qsizetype(i)] = QChar(characters_[std::size_t(at + i)]);
        return s;
    }
    bool viewEquals(std::uint64_t at, std::uint32_t size, QStringView s) const
    {
        if (qsizetype(size) != s.size())
            return false;
        for (std::uint32_t i = 0; i < size; ++i)
            if (characters_[std::size_t(at + i)] != s[qsizetype(i)].unicode())
                return false;
        return true;
    }
    void rehash(std::size_t size)
    {
        slots_.assign(size, -1);
        const std::size_t m = size - 1;
        for (std::size_t p = 0; p < places_.size(); ++p) {
            std::size_t i = places_[p].hash & m;
            while (slots_[i] >= 0)
                i = (i + 1) & m;
            slots_[i] = std::int32_t(p);
        }
    }

    std::vector<std::int32_t> slots_;
    BlockList<PlaceText> places_;
    BlockList<char16_t> characters_;
    BlockList<Entry> entries_;
    BlockList<Packed> values_;
    std::vector<Idle> idle_;
    std::vector<QString> scenarios_;
};

} // namespace kel::batch
