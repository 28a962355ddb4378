#pragma once

#include "batch/engine/columns.h"
#include "batch/engine/spillsort.h"
#include "common/numbers.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kel::batch {

// What the comparison of scenarios keeps of each row summed: its row,
// scenario and municipality, and only the figures it computed, each in the
// extended type's ten bytes without the padding it has in memory. The
// entries are read back grouped by municipality, so that pairing needs no
// table of municipalities: beyond a few megabytes they wait in a temporary
// file in sorted runs, and a table of any length takes the same memory.
class Ledger {
public:
    // The inhabitants go beside the figures, as the rates' denominator.
    static constexpr int inhabitantsSlot = figureCount;
    static constexpr int slotCount = figureCount + 1;
    using Values = std::array<std::optional<Extended>, slotCount>;

    // One entry as a reading of the ledger hands it on; its texts and
    // values last for the call.
    class Entry {
    public:
        std::uint64_t seq = 0; // the order it was added in, from 0
        qint64 row = 0;
        int scenario = 0;
        std::uint16_t mask = 0; // which of the slotCount it holds
        // The municipality's code, empty when its key is the name.
        QStringView code, name;

        bool has(int slot) const { return (mask >> slot) & 1U; }
        Extended value(int slot) const;
        std::optional<Extended> valueIf(int slot) const
        {
            return has(slot) ? std::optional<Extended>(value(slot)) : std::nullopt;
        }

    private:
        friend class Ledger;
        const char *values_ = nullptr;
    };

    explicit Ledger(std::size_t budget = SpillSort::defaultBudget) : entries_(budget) {}

    // A row summed. Its municipality is its code, or its name where it has
    // no code: the two never meet.
    void add(qint64 row, int scenario, QStringView code, QStringView name, const Values &values);
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The memory it keeps before a run goes to the temporary file, for
    // what is sorted of it in turn.
    std::size_t budget() const { return entries_.budget(); }

    // Every entry, a municipality's together and in the order they were
    // added; firstOfPlace marks each municipality's first. Throws
    // InputError when the temporary file fails.
    using Visit = std::function<void(const Entry &, bool firstOfPlace)>;
    void walk(const Visit &visit) const;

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
    struct Idle {
        qint64 row;
        int scenario;
    };
    const std::vector<Idle> &idleRows() const { return idle_; }

private:
    SpillSort entries_;
    // The record being added, over the last one's memory.
    std::vector<char> key_, payload_;
    std::uint64_t next_ = 0;
    std::vector<Idle> idle_;
    std::vector<QString> scenarios_;
};

} // namespace kel::batch
