#pragma once

#include <QIODevice>
#include <QString>

namespace kel {

// A new file of the temporary folder that has no name, for reading and
// writing: what waits there for a save that is copied from it goes with the
// program however it ends, killed included, and leaves nothing behind.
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
};

} // namespace kel
