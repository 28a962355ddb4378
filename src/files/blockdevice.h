#pragma once

#include <QByteArray>
#include <QIODevice>
#include <functional>

namespace kel {

// An open file of the system as a device the content is written to, in
// blocks of a useful size, through the system's own write call. The first
// failure is kept; nothing more is written after it.
class BlockDevice : public QIODevice {
public:
    // Writes all of the bytes, or says it could not.
    using WriteAll = std::function<bool(const char *data, qint64 size)>;

    explicit BlockDevice(WriteAll writeAll);
    ~BlockDevice() override;
    bool isSequential() const override { return true; }
    bool failed() const { return failed_; }
    // Writes what waits; false when this or an earlier write failed.
    bool flushAll();

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    static constexpr qint64 block = 1 << 16;
    WriteAll writeAll_;
    bool failed_ = false;
    QByteArray pending_;
};

} // namespace kel
