/*
 * Sorts keyed byte records within a memory budget and hands them out in order. add packs each
 * record into memory_ and notes its offset in starts_; when the next one would pass the budget,
 * spill sorts what is there and writes it as one run at the end of a scratch file. walk sorts what
 * is still in memory, opens a Reader on each run and one on the memory, and merges them through a
 * heap. Readings share the file's position and the late sort, both guarded by lock_; add changes
 * the records without that lock, so it must not run during a walk.
 */
#include "batch/engine/spillsort.h"

#include "batch/engine/inputerror.h"
#include "batch/engine/reasons.h"
#include "files/scratchfile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace kel::batch {

namespace {

// A record: the key's length, the payload's, the key, the payload, each
// of the two padded to eight bytes, so that a record read in place holds
// its numbers and characters at their own alignment.
constexpr std::size_t headBytes = 8;

// Rounds up to a multiple of eight: 0 stays 0, 8 stays 8, 13 becomes 16.
constexpr std::size_t padded(std::size_t n) { return (n + 7) & ~std::size_t(7); }

std::uint32_t read32(const char *p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::string_view keyAt(const char *record) { return {record + headBytes, read32(record)}; }

// The payload starts after the padded key, but both views have the unpadded lengths, so padding
// never takes part in a comparison or reaches a visitor.
std::string_view payloadAt(const char *record)
{
    return {record + headBytes + padded(read32(record)), read32(record + 4)};
}

// A key of 13 bytes and a payload of 20 take 8 + 16 + 24 = 48 bytes.
std::size_t recordBytes(const char *record) { return headBytes + padded(read32(record)) + padded(read32(record + 4)); }

// Byte by byte, unsigned, a prefix first.
bool before(std::string_view a, std::string_view b)
{
    // memcmp compares bytes as unsigned, so a key that holds a big-endian number sorts by its
    // value. On a tie over the common length the shorter key wins: "ab" comes before "abc".
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return c < 0 || (c == 0 && a.size() < b.size());
}

[[noreturn]] void fail(const char *what, const QString &reason)
{
    throw InputError(QStringLiteral("Scénáře nelze porovnat: dočasný soubor nelze ") + QString::fromUtf8(what)
                     + QStringLiteral(": ") + czechReason(reason) + u'.');
}

constexpr std::size_t readPiece = std::size_t(16) << 10;
// Caps what add reserves ahead, so a very large budget does not claim all its memory for the first
// record.
constexpr std::size_t maxReserve = std::size_t(64) << 20;

} // namespace

// One run read record by record: the records in memory, or a run of the
// file through a buffer of its own.
class SpillSort::Reader {
public:
    // Reads through starts_, so sortMemory must have run before; the views then point straight
    // into memory_.
    explicit Reader(const SpillSort &sort) : sort_(sort), inMemory_(true) {}
    Reader(const SpillSort &sort, Run run) : sort_(sort), inMemory_(false), fileAt_(run.at), left_(run.bytes) {}

    // The next record into key and payload; false past the last.
    bool next()
    {
        if (inMemory_) {
            if (index_ >= sort_.starts_.size())
                return false;
            const char *r = sort_.memory_.data() + sort_.starts_[index_++];
            key = keyAt(r);
            payload = payloadAt(r);
            return true;
        }
        // A run ends on a record's boundary, so running out here is the normal end, while running
        // out inside a record below is an error.
        if (!have(headBytes))
            return false;
        const std::size_t bytes = recordBytes(buffer_.data() + pos_);
        if (!have(bytes))
            fail("přečíst", QStringLiteral("zkrácený soubor"));
        // Taken again rather than kept from above: have may have moved or reallocated the buffer.
        const char *r = buffer_.data() + pos_;
        key = keyAt(r);
        payload = payloadAt(r);
        pos_ += bytes;
        return true;
    }

    // Valid until the next call of next, which may overwrite the buffer they point into.
    std::string_view key, payload;

private:
    // Whether n bytes from pos_ are in the buffer, reading more if not.
    bool have(std::size_t n)
    {
        if (end_ - pos_ >= n)
            return true;
        if (left_ == 0)
            return false;
        // The unread tail moves to the front and the new bytes go behind it, so a record cut by
        // the end of one piece becomes whole. With 30 bytes left over and 48 wanted, the rest of
        // the record follows those 30.
        const std::size_t kept = end_ - pos_;
        if (kept > 0)
            std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
        // Grows only for a record longer than a piece, and never shrinks.
        if (buffer_.size() < std::max(n, readPiece))
            buffer_.resize(std::max(n, readPiece));
        const std::size_t more = std::size_t(std::min<std::uint64_t>(buffer_.size() - kept, left_));
        sort_.readAt(fileAt_, buffer_.data() + kept, more);
        fileAt_ += more;
        left_ -= more;
        pos_ = 0;
        end_ = kept + more;
        return end_ >= n;
    }

    const SpillSort &sort_;
    bool inMemory_;
    std::size_t index_ = 0;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t fileAt_ = 0, left_ = 0;
};

// A budget of 0 becomes 1. The mutex is held by pointer because a mutex itself cannot be moved,
// and the sorter can.
SpillSort::SpillSort(std::size_t budget)
    : budget_(std::max<std::size_t>(budget, 1)), lock_(std::make_unique<std::mutex>())
{
}

// Defined here, where ScratchFile is a complete type, as the unique_ptr to it needs.
SpillSort::~SpillSort() = default;
// What is moved from is empty, and takes records again.
SpillSort::SpillSort(SpillSort &&other) noexcept
    : budget_(other.budget_), count_(std::exchange(other.count_, 0)), memory_(std::move(other.memory_)),
      starts_(std::move(other.starts_)), sorted_(std::exchange(other.sorted_, true)), runs_(std::move(other.runs_)),
      file_(std::move(other.file_)), lock_(std::exchange(other.lock_, std::make_unique<std::mutex>()))
{
    other.memory_.clear();
    other.starts_.clear();
    other.runs_.clear();
}

SpillSort &SpillSort::operator=(SpillSort &&other) noexcept
{
    if (this != &other) {
        // Destroying and building again reuses the move constructor, so a new member needs
        // handling there alone. The check against self-assignment keeps the object from being
        // destroyed before it is read.
        this->~SpillSort();
        new (this) SpillSort(std::move(other));
    }
    return *this;
}

void SpillSort::add(std::string_view key, std::string_view payload)
{
    const std::size_t bytes = headBytes + padded(key.size()) + padded(payload.size());
    // Spills before the record goes in, never after: with a budget of 100 and records of 48 bytes,
    // two fit in 96 and the third starts a new run. A record larger than the whole budget is still
    // taken, alone in an empty memory.
    if (!memory_.empty() && memory_.size() + bytes > budget_)
        spill();
    // The whole budget at once: growing by doubling would overshoot it.
    if (memory_.capacity() < std::min(budget_, maxReserve))
        memory_.reserve(std::min(budget_, maxReserve));
    const std::size_t at = memory_.size();
    memory_.resize(at + bytes);
    char *p = memory_.data() + at;
    const std::uint32_t k = std::uint32_t(key.size()), v = std::uint32_t(payload.size());
    std::memcpy(p, &k, 4);
    std::memcpy(p + 4, &v, 4);
    // An empty view may have a null pointer, which memcpy must not get even for zero bytes.
    if (!key.empty())
        std::memcpy(p + headBytes, key.data(), key.size());
    if (!payload.empty())
        std::memcpy(p + headBytes + padded(key.size()), payload.data(), payload.size());
    starts_.push_back(std::uint32_t(at));
    sorted_ = false;
    ++count_;
}

// Sorts the offsets, not the records. The sort is stable, so equal keys stay in the order they
// were added, and the flag is tested under the lock so that two readings do not both sort.
void SpillSort::sortMemory() const
{
    const std::lock_guard lock(*lock_);
    if (sorted_)
        return;
    const char *base = memory_.data();
    std::stable_sort(starts_.begin(), starts_.end(), [base](std::uint32_t a, std::uint32_t b) {
        return before(keyAt(base + a), keyAt(base + b));
    });
    sorted_ = true;
}

void SpillSort::spill()
{
    sortMemory();
    if (!file_) {
        auto file = std::make_unique<ScratchFile>();
        if (!file->create())
            fail("založit", file->errorString());
        file_ = std::move(file);
    }
    // Locked only now, because sortMemory takes the same mutex and it is not recursive.
    const std::lock_guard lock(*lock_);
    // A reading may have left the file's position anywhere, so each run seeks to the end first.
    const std::uint64_t at = std::uint64_t(file_->size());
    if (!file_->seek(qint64(at)))
        fail("zapsat", file_->errorString());
    // A piece at a time, in the run's order.
    std::vector<char> out;
    out.reserve(std::size_t(1) << 18);
    const auto flush = [&] {
        if (file_->write(out.data(), qint64(out.size())) != qint64(out.size()))
            fail("zapsat", file_->errorString());
        out.clear();
    };
    for (const std::uint32_t s : starts_) {
        const char *r = memory_.data() + s;
        const std::size_t bytes = recordBytes(r);
        // Flushes before the buffer would have to grow; only a record larger than the buffer makes
        // it grow.
        if (out.size() + bytes > out.capacity() && !out.empty())
            flush();
        out.insert(out.end(), r, r + bytes);
    }
    if (!out.empty())
        flush();
    runs_.push_back({at, std::uint64_t(file_->size()) - at});
    // clear keeps the capacity, so the next run fills the same memory.
    memory_.clear();
    starts_.clear();
}

void SpillSort::readAt(std::uint64_t at, char *data, std::size_t size) const
{
    // Seek and read stay under one lock, or another reading could move the position between them.
    const std::lock_guard lock(*lock_);
    if (!file_->seek(qint64(at)))
        fail("přečíst", file_->errorString());
    std::size_t done = 0;
    // One read may return fewer bytes than asked for, so it goes on until the piece is full; zero
    // bytes before that means the file ended early.
    while (done < size) {
        const qint64 n = file_->read(data + done, qint64(size - done));
        if (n < 0)
            fail("přečíst", file_->errorString());
        if (n == 0)
            fail("přečíst", QStringLiteral("zkrácený soubor"));
        done += std::size_t(n);
    }
}

void SpillSort::walk(const Visit &visit) const
{
    sortMemory();
    // The runs in the order they were made, the records still in memory
    // last: they came last.
    std::vector<Reader> readers;
    readers.reserve(runs_.size() + 1);
    for (const Run &r : runs_)
        readers.emplace_back(*this, r);
    readers.emplace_back(*this);
    if (readers.size() == 1) {
        Reader &only = readers.front();
        while (only.next())
            visit(only.key, only.payload);
        return;
    }
    // A heap of the readers by their next key, the earlier run first
    // between equal keys.
    std::vector<std::size_t> heap;
    for (std::size_t i = 0; i < readers.size(); ++i)
        if (readers[i].next())
            heap.push_back(i);
    // The standard heap puts its greatest element in front, so the order is turned round to bring
    // up the smallest key. Equal keys fall back on the reader's index, which is the order of the
    // runs and so of adding.
    const auto later = [&readers](std::size_t a, std::size_t b) {
        if (before(readers[b].key, readers[a].key))
            return true;
        if (before(readers[a].key, readers[b].key))
            return false;
        return a > b;
    };
    std::make_heap(heap.begin(), heap.end(), later);
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const std::size_t i = heap.back();
        // The visit comes before next, which replaces the key and payload being shown. The reader
        // then goes back into the heap under its new key, or leaves it when its run is used up.
        visit(readers[i].key, readers[i].payload);
        if (readers[i].next())
            std::push_heap(heap.begin(), heap.end(), later);
        else
            heap.pop_back();
    }
}

} // namespace kel::batch
