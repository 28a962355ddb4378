#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace kel::batch {

// Bytes built in place: room for a cell's worst case is made first and the
// bytes go in through a pointer, so a row costs no allocation once the
// buffer has grown to its working size.
class ByteBuffer {
public:
    char *room(qsizetype n)
    {
        if (used_ + n > data_.size())
            data_.resize(std::max(data_.size() * 2, used_ + n));
        return data_.data() + used_;
    }
    void commit(const char *end) { used_ = end - data_.constData(); }
    void append(QByteArrayView bytes)
    {
        char *p = room(bytes.size());
        std::memcpy(p, bytes.data(), std::size_t(bytes.size()));
        commit(p + bytes.size());
    }
    template <std::size_t N>
    void append(const char (&literal)[N])
    {
        append(QByteArrayView(literal, N - 1));
    }
    void number(qint64 n)
    {
        char *p = room(24);
        commit(std::to_chars(p, p + 24, n).ptr);
    }
    qsizetype size() const { return used_; }
    QByteArrayView view() const { return {data_.constData(), used_}; }
    void clear() { used_ = 0; }

private:
    QByteArray data_;
    qsizetype used_ = 0;
};

// One UTF-16 unit outside the surrogates as UTF-8; at most three bytes.
inline char *putUtf8(char *p, char16_t u)
{
    if (u < 0x80) {
        *p++ = char(u);
    } else if (u < 0x800) {
        *p++ = char(0xC0 | (u >> 6));
        *p++ = char(0x80 | (u & 0x3F));
    } else {
        *p++ = char(0xE0 | (u >> 12));
        *p++ = char(0x80 | ((u >> 6) & 0x3F));
        *p++ = char(0x80 | (u & 0x3F));
    }
    return p;
}

inline char *putLiteral(char *p, std::string_view s)
{
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

} // namespace kel::batch
