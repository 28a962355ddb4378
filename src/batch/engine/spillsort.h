#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace kel {
class ScratchFile;
}

namespace kel::batch {

// Records sorted by their keys in a fixed memory however many there are:
// records gather in memory up to the budget, are sorted there and go to a
// temporary file as one sorted run, and reading them merges the runs. Keys
// compare byte by byte, a shorter key first where one begins the other;
// records of equal keys keep the order they were added in.
// A temporary file that cannot be made, written or read is an InputError
// in Czech with the system's reason.
class SpillSort {
public:
    // About 4 MB of records before a run goes to the file: a million rows
    // of the comparison make some forty runs, each read through a buffer
    // of its own.
    static constexpr std::size_t defaultBudget = std::size_t(4) << 20;

    explicit SpillSort(std::size_t budget = defaultBudget);
    ~SpillSort();
    SpillSort(SpillSort &&) noexcept;
    SpillSort &operator=(SpillSort &&) noexcept;

    void add(std::string_view key, std::string_view payload);
    std::size_t size() const { return count_; }
    std::size_t budget() const { return budget_; }
    bool empty() const { return count_ == 0; }
    // How many runs wait in the temporary file.
    std::size_t spilledRuns() const { return runs_.size(); }

    // Every record in key order; the views last for the call. May be
    // called again, and from a reading that is under way (each reading
    // reads the file at places of its own).
    using Visit = std::function<void(std::string_view key, std::string_view payload)>;
    void walk(const Visit &visit) const;

private:
    struct Run {
        std::uint64_t at, bytes;
    };
    class Reader;
    void sortMemory() const;
    void spill();
    void readAt(std::uint64_t at, char *data, std::size_t size) const;

    std::size_t budget_;
    std::size_t count_ = 0;
    // The records not yet spilt, and where each begins; sorted_ says
    // whether starts_ is in key order.
    mutable std::vector<char> memory_;
    mutable std::vector<std::uint32_t> starts_;
    mutable bool sorted_ = true;
    std::vector<Run> runs_;
    std::unique_ptr<ScratchFile> file_;
    // The file's place and the first reading's sort of the records in
    // memory, for readings on two threads at once.
    std::unique_ptr<std::mutex> lock_;
};

} // namespace kel::batch
