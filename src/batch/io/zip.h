#pragma once

#include "files/scratchfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace kel::batch {

// How far one entry may inflate: never past the ceiling, and past a floor
// only by so many times its compressed size. A spreadsheet's XML deflates
// ten to fifty times, so a full 1 048 576-row sheet (1,1 GB from 105 MB)
// reads, while a zip bomb, a few hundred to a thousand times, does not.
// Below the floor any entry reads: the parts are streamed, never held whole.
inline constexpr qint64 defaultEntryLimit = qint64(16) << 30;
inline constexpr qint64 inflateFloor = qint64(256) << 20;
inline constexpr qint64 inflateRatio = 100;

// The most an entry of this compressed size may inflate to.
qint64 inflateLimit(qint64 compressedSize, qint64 ceiling);

// Reads entries of a zip file. Throws InputError naming the file when it is
// no zip, an entry is damaged or inflates past the limit.
class ZipReader {
public:
    explicit ZipReader(const QString &path, qint64 entryLimit = defaultEntryLimit);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    bool has(const QString &name);
    // The entries' names in the order of the archive's directory.
    QStringList entryNames();
    // Hands the entry's bytes to sink piece by piece; sink returns false to
    // stop early.
    void read(const QString &name, const std::function<bool(QByteArrayView)> &sink);
    QByteArray readAll(const QString &name);
    // The same, pulled: open an entry, take pieces until an empty one,
    // close it (which checks its checksum).
    void open(const QString &name);
    QByteArray readSome();
    void close();
    // Inflated so far of the entry being read, and its declared size.
    qint64 entryProgress() const { return done_; }
    qint64 entrySize() const { return entrySize_; }

private:
    [[noreturn]] void fail(const QString &what) const;
    QString tooBig() const;

    QString path_;
    QFile file_;
    void *zip_ = nullptr;
    qint64 limit_;
    // The limit of the entry being read.
    qint64 entryLimit_ = 0;
    qint64 done_ = 0;
    qint64 entrySize_ = 0;
    QString entry_;
    bool entryOpen_ = false;
};

// Writes a zip entry after entry, each deflated, into a temporary file of
// the system's rather than into memory, so an archive of any size takes the
// same memory. Throws InputError naming the file it is for (target) when
// the temporary file cannot be made or written.
class ZipWriter {
public:
    explicit ZipWriter(const QString &target = {});
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    void begin(const QString &name);
    void write(QByteArrayView bytes);
    void end();

    // An entry deflated elsewhere, piece by piece, so that a long entry is
    // deflated on several threads at once: deflatePiece runs on any thread,
    // and the pieces are written in their order between beginPieces and
    // endPieces. Each piece ends on a byte, none ends the stream, so they
    // follow one another as one deflate stream; endPieces ends it.
    struct Piece {
        QByteArray deflated;
        quint32 crc = 0;
        qint64 size = 0;
    };
    static Piece deflatePiece(QByteArrayView bytes);
    void beginPieces(const QString &name);
    void writePiece(const Piece &piece);
    void endPieces();
    // Closes the archive, all of it on the disk.
    void close();
    // The closed archive's bytes into out, piece by piece; false when the
    // temporary file cannot be read back.
    bool copyTo(QIODevice &out);
    // Closes the archive and gives its bytes, for a small one.
    QByteArray finish();
    // The file the archive is for, as given.
    const QString &target() const { return target_; }

private:
    [[noreturn]] void fail(const QString &what) const;

    QString target_;
    // Unnamed: nothing is left in the temporary folder however the
    // program ends.
    kel::ScratchFile file_;
    void *zip_ = nullptr;
    // Of the pieces written so far into the entry being written.
    quint32 piecesCrc_ = 0;
    qint64 piecesSize_ = 0;
};

// The pieces of the entry being written, each made (and deflated) on one
// of a few worker threads while the next ones come, and written into the
// entry in their order. Only a few wait, so the memory stays flat for an
// entry of any length. The threads last as long as the queue: a thread
// for every piece would leave each its own malloc arena, and the freed
// memory of hundreds of arenas stays resident.
class PieceQueue {
public:
    explicit PieceQueue(ZipWriter &zip);
    // Waits for the pieces still being made; the entry stays unfinished.
    ~PieceQueue();
    PieceQueue(const PieceQueue &) = delete;
    PieceQueue &operator=(const PieceQueue &) = delete;

    // Throws what the making of an earlier piece threw.
    void add(std::function<ZipWriter::Piece()> make);
    // Writes every piece; the entry is then ended by endPieces.
    void drain();

private:
    void writeFirst();
    void work();

    ZipWriter *zip_;
    std::size_t mostWaiting_;
    std::deque<std::future<ZipWriter::Piece>> waiting_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::packaged_task<ZipWriter::Piece()>> jobs_;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

} // namespace kel::batch
