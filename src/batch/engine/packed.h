#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kel::batch {

// A record of a temporary file: numbers and texts put one after another in
// this machine's own layout, taken back in the same order by the program
// that wrote them. A text is its length and its UTF-16 units.
class PackedOut {
public:
    // Starts the record over the bytes' memory.
    explicit PackedOut(std::vector<char> &bytes) : bytes_(bytes) { bytes_.clear(); }
    template <typename T>
    void put(T v)
    {
        bytes(reinterpret_cast<const char *>(&v), sizeof v);
    }
    void bytes(const char *p, std::size_t n)
    {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + n);
        if (n)
            std::memcpy(bytes_.data() + at, p, n);
    }
    void text(QStringView s)
    {
        put(std::uint32_t(s.size()));
        bytes(reinterpret_cast<const char *>(s.utf16()), 2 * std::size_t(s.size()));
    }

private:
    std::vector<char> &bytes_;
};

class PackedIn {
public:
    explicit PackedIn(const char *p) : p_(p) {}
    template <typename T>
    T get()
    {
        T v;
        std::memcpy(&v, take(sizeof v), sizeof v);
        return v;
    }
    // The next n bytes, in place.
    const char *take(std::size_t n)
    {
        const char *at = p_;
        p_ += n;
        return at;
    }
    QString text()
    {
        const std::size_t n = get<std::uint32_t>();
        QString s(qsizetype(n), Qt::Uninitialized);
        const char *chars = take(2 * n);
        if (n)
            std::memcpy(s.data(), chars, 2 * n);
        return s;
    }

private:
    const char *p_;
};

} // namespace kel::batch
