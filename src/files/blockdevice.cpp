/*
 * Gathers small writes and hands them to the callback in blocks. Closing writes nothing, so
 * flushAll must come last, before destruction.
 */
#include "files/blockdevice.h"

namespace kel {

BlockDevice::BlockDevice(WriteAll writeAll) : writeAll_(std::move(writeAll))
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

BlockDevice::~BlockDevice() { close(); }

bool BlockDevice::flushAll()
{
    if (!failed_ && !pending_.isEmpty())
        failed_ = !writeAll_(pending_.constData(), pending_.size());
    pending_.clear();
    return !failed_;
}

qint64 BlockDevice::writeData(const char *data, qint64 size)
{
    if (failed_)
        return -1;
    // Waiting bytes go first to keep the order; with 65,000 waiting, 1,000 more exceed 65,536 and
    // force a flush.
    if (pending_.size() + size > block) {
        if (!flushAll())
            return -1;
        if (size >= block) {
            failed_ = !writeAll_(data, size);
            return failed_ ? -1 : size;
        }
    }
    pending_.append(data, static_cast<qsizetype>(size));
    return size;
}

} // namespace kel
