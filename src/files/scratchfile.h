#pragma once

#include "files/interrupt.h"

#include <QIODevice>
#include <QString>

namespace kel {

// A new file of the temporary folder, for reading and writing, that leaves
// nothing behind: what waits there for a save that is copied from it goes
// with the program however it ends. On Linux it has no name at all, so a
// kill leaves nothing either; on Windows it is removed on closing and on
// Ctrl+C or a closing console, and a kill leaves it in the temporary
// folder (Wine does not end a program that held a file to be deleted on
// its closing).
// A failure gives the system's own reason (errorString), "No space left on
// device" for a full temporary folder, never an unknown error.
class ScratchFile : public QIODevice {
public:
    ScratchFile() = default;
    ~ScratchFile() override;
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    // Opens it; false with the system's reason in errorString().
    bool create();

    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    bool seek(qint64 pos) override;
    void close() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    // The system's handle: a file descriptor, or a Windows HANDLE.
    qintptr handle_ = -1;
    qint64 size_ = 0;
    // Where the file has a name, it and its removal on an interrupt.
    QString name_;
    OnInterrupt removal_;
};

} // namespace kel
