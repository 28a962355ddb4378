#pragma once

#include "batch/engine/columns.h"
#include "common/numbers.h"

#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kel::batch {

// What the comparison of scenarios keeps of each row summed: its
// municipality and scenario as small indices, and only the figures it
// computed, packed one after another. A row of every figure takes 24 bytes
// and 16 a figure; the municipalities' names are kept once each.
class Ledger {
public:
    // The inhabitants go beside the figures, as the rates' denominator.
    static constexpr int inhabitantsSlot = figureCount;
    static constexpr int slotCount = figureCount + 1;

    // A municipality, by its code or, without one, by its name.
    struct Place {
        QString code;
        QString name;
    };

    struct Entry {
        qint64 row = 0;
        std::int32_t scenario = 0;
        std::int32_t place = 0;
        std::uint32_t first = 0; // the entry's first value in values()
        std::uint16_t mask = 0;  // which slotCount it holds

        bool has(int slot) const { return (mask >> slot) & 1U; }
    };

    // The place of a row: its code, or its name where it has no code.
    int placeOf(const QString &code, const QString &name)
    {
        const QString key = code.isEmpty() ? QStringLiteral("#") + name : code;
        const auto found = placeIndex_.constFind(key);
        if (found != placeIndex_.cend())
            return *found;
        const int index = int(places_.size());
        placeIndex_.insert(key, index);
        places_.push_back({code, name});
        return index;
    }

    void add(qint64 row, int scenario, int place, const std::array<std::optional<Extended>, slotCount> &values)
    {
        Entry e{row, scenario, place, std::uint32_t(values_.size()), 0};
        for (int s = 0; s < slotCount; ++s)
            if (values[std::size_t(s)]) {
                e.mask = std::uint16_t(e.mask | (1U << s));
                values_.push_back(*values[std::size_t(s)]);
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
        return values_[at];
    }
    std::optional<Extended> valueIf(const Entry &e, int slot) const
    {
        return e.has(slot) ? std::optional<Extended>(value(e, slot)) : std::nullopt;
    }

    const std::vector<Entry> &entries() const { return entries_; }
    const std::vector<Place> &places() const { return places_; }
    struct Idle {
        qint64 row;
        int scenario;
    };
    const std::vector<Idle> &idleRows() const { return idle_; }

private:
    QHash<QString, int> placeIndex_;
    std::vector<Place> places_;
    std::vector<Entry> entries_;
    std::vector<Extended> values_;
    std::vector<Idle> idle_;
    std::vector<QString> scenarios_;
};

} // namespace kel::batch
