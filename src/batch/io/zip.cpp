/*
 * Reads and writes zip archives through minizip, whose file calls go to a QIODevice. Reading
 * inflates one entry at a time in pieces and throws InputError once the output passes a limit
 * drawn from the entry's compressed size. Writing goes into a scratch file: minizip deflates an
 * entry between begin and end, or ready-deflated pieces are joined into one stream between
 * beginPieces and endPieces. PieceQueue makes such pieces on worker threads, while the thread
 * calling add and drain writes them in the order added. close completes the archive before copyTo
 * or finish gives out its bytes.
 */
#include "batch/io/zip.h"

#include "batch/io/output.h"

#include "batch/engine/inputerror.h"
#include "batch/engine/reasons.h"
#include "files/scratchfile.h"

#include <unzip.h>
#include <zip.h>

#include <QDateTime>
#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace kel::batch {

namespace {

// minizip's file calls over a QIODevice, so any path the system takes
// (Czech letters on Windows too) opens the same way; the "file name" given
// to minizip is the device itself.
voidpf ZCALLBACK deviceOpen(voidpf, const void *device, int) { return const_cast<void *>(device); }

// A failed read counts as zero bytes, because the unsigned result cannot carry -1; minizip sees
// the failure as a count shorter than it asked for.
uLong ZCALLBACK deviceRead(voidpf, voidpf stream, void *buf, uLong size)
{
    const qint64 n = static_cast<QIODevice *>(stream)->read(static_cast<char *>(buf), qint64(size));
    return n < 0 ? 0 : uLong(n);
}

uLong ZCALLBACK deviceWrite(voidpf, voidpf stream, const void *buf, uLong size)
{
    const qint64 n = static_cast<QIODevice *>(stream)->write(static_cast<const char *>(buf), qint64(size));
    return n < 0 ? 0 : uLong(n);
}

ZPOS64_T ZCALLBACK deviceTell(voidpf, voidpf stream) { return ZPOS64_T(static_cast<QIODevice *>(stream)->pos()); }

// QIODevice seeks to absolute positions, so the other origins are converted first: offset 20 from
// the current position 100 seeks to 120.
long ZCALLBACK deviceSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *device = static_cast<QIODevice *>(stream);
    qint64 target = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        target += device->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        target += device->size();
    return device->seek(target) ? 0 : -1;
}

// Leaves the device open, since its owner goes on using it: ZipWriter reads its scratch file back
// after zipClose.
int ZCALLBACK deviceClose(voidpf, voidpf) { return 0; }
int ZCALLBACK deviceError(voidpf, voidpf) { return 0; }

zlib_filefunc64_def deviceFunctions()
{
    zlib_filefunc64_def f{};
    f.zopen64_file = deviceOpen;
    f.zread_file = deviceRead;
    f.zwrite_file = deviceWrite;
    f.ztell64_file = deviceTell;
    f.zseek64_file = deviceSeek;
    f.zclose_file = deviceClose;
    f.zerror_file = deviceError;
    return f;
}

} // namespace

// The ceiling is divided, not the size multiplied, so a huge compressed size cannot overflow. With
// a ratio of 100 and a ceiling of 1000, for instance, size 11 is above 10 and gives the ceiling at
// once. Small entries are raised to inflateFloor, but the ceiling wins over the floor too.
qint64 inflateLimit(qint64 compressedSize, qint64 ceiling)
{
    const qint64 byRatio = compressedSize > ceiling / inflateRatio ? ceiling : compressedSize * inflateRatio;
    return std::min(ceiling, std::max(inflateFloor, byRatio));
}

ZipReader::ZipReader(const QString &path, qint64 entryLimit) : path_(path), file_(path), limit_(entryLimit)
{
    if (!file_.open(QIODevice::ReadOnly))
        throw InputError(QStringLiteral("Soubor „") + path_ + QStringLiteral("“ nelze otevřít: ")
                         + file_.errorString());
    zlib_filefunc64_def f = deviceFunctions();
    // The cast to QIODevice comes before the pointer turns into void, because the callbacks cast
    // it back to exactly that type.
    zip_ = unzOpen2_64(static_cast<QIODevice *>(&file_), &f);
    if (!zip_)
        fail(QStringLiteral("není to soubor XLSX (není to archiv zip, nebo je zkrácený)."));
}

ZipReader::~ZipReader()
{
    if (zip_)
        unzClose(static_cast<unzFile>(zip_));
}

void ZipReader::fail(const QString &what) const
{
    throw InputError(QStringLiteral("Soubor „") + path_ + QStringLiteral("“: ") + what);
}

bool ZipReader::has(const QString &name)
{
    return unzLocateFile(static_cast<unzFile>(zip_), name.toUtf8().constData(), 1) == UNZ_OK;
}

// Moves minizip's current entry, as has and open do. The first info call tells the length of the
// name, the second fills a buffer of that length.
QStringList ZipReader::entryNames()
{
    auto *z = static_cast<unzFile>(zip_);
    QStringList names;
    for (int at = unzGoToFirstFile(z); at == UNZ_OK; at = unzGoToNextFile(z)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(z, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            fail(QStringLiteral("archiv zip je poškozený."));
        QByteArray name(qsizetype(info.size_filename), Qt::Uninitialized);
        if (unzGetCurrentFileInfo64(z, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            fail(QStringLiteral("archiv zip je poškozený."));
        names << QString::fromUtf8(name);
    }
    return names;
}

void ZipReader::open(const QString &name)
{
    auto *z = static_cast<unzFile>(zip_);
    if (unzLocateFile(z, name.toUtf8().constData(), 1) != UNZ_OK)
        fail(QStringLiteral("v archivu chybí část ") + name + u'.');
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(z, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        fail(QStringLiteral("část ") + name + QStringLiteral(" archivu je poškozená."));
    // Set before the checks below, because tooBig reads both the name and the limit.
    entry_ = name;
    // A compressed size past 2^62 is replaced by limit_, so the conversion to a signed number
    // cannot turn it negative.
    entryLimit_ = inflateLimit(info.compressed_size > (ZPOS64_T(1) << 62) ? limit_ : qint64(info.compressed_size),
                               limit_);
    // Refuses an entry by its declared size before anything is inflated.
    if (info.uncompressed_size > (ZPOS64_T(1) << 62) || qint64(info.uncompressed_size) > entryLimit_)
        fail(tooBig());
    if (unzOpenCurrentFile(z) != UNZ_OK)
        fail(QStringLiteral("část ") + name + QStringLiteral(" archivu nelze rozbalit."));
    entryOpen_ = true;
    entrySize_ = qint64(info.uncompressed_size);
    done_ = 0;
}

// The shift by 20 gives whole megabytes, rounded down: 104857600 bytes read as 100. The ratio is
// named when the entry's own limit is below the general one.
QString ZipReader::tooBig() const
{
    return QStringLiteral("část ") + entry_ + QStringLiteral(" by se rozbalila na víc než ")
           + QString::number(entryLimit_ >> 20) + QStringLiteral(" MB")
           + (entryLimit_ < limit_ ? QStringLiteral(", víc než %1krát svou velikost v archivu").arg(inflateRatio)
                                   : QString())
           + QStringLiteral("; takový soubor se nečte (zip bomba?).");
}

// Returns up to 65536 bytes; an empty result means the end of the entry, which is how read knows
// to stop.
QByteArray ZipReader::readSome()
{
    auto *z = static_cast<unzFile>(zip_);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    const int n = unzReadCurrentFile(z, buffer.data(), unsigned(buffer.size()));
    if (n < 0) {
        close();
        fail(QStringLiteral("část ") + entry_ + QStringLiteral(" archivu je poškozená nebo zkrácená."));
    }
    // The declared size may lie; the limit holds for what comes out.
    done_ += n;
    if (done_ > entryLimit_) {
        close();
        fail(tooBig());
    }
    buffer.truncate(n);
    return buffer;
}

// Does nothing when no entry is open. The flag is cleared before anything can throw, so a second
// call does not close the entry again.
void ZipReader::close()
{
    if (!entryOpen_)
        return;
    entryOpen_ = false;
    // A failed close counts as damage just when the entry was read to its declared size. A sink
    // that stops after 400 of 1000 bytes leaves nothing to compare the checksum with.
    const bool whole = done_ >= entrySize_;
    if (unzCloseCurrentFile(static_cast<unzFile>(zip_)) != UNZ_OK && whole)
        fail(QStringLiteral("část ") + entry_
             + QStringLiteral(" archivu je poškozená (nesouhlasí kontrolní součet)."));
}

// The sink returns false to stop early. Its view points into a buffer replaced by the next piece,
// so it must copy what it keeps.
void ZipReader::read(const QString &name, const std::function<bool(QByteArrayView)> &sink)
{
    open(name);
    while (true) {
        const QByteArray piece = readSome();
        if (piece.isEmpty() || !sink(piece))
            break;
    }
    close();
}

QByteArray ZipReader::readAll(const QString &name)
{
    QByteArray all;
    read(name, [&](QByteArrayView bytes) {
        all.append(bytes);
        return true;
    });
    return all;
}

ZipWriter::ZipWriter(const QString &target) : target_(target)
{
    if (!file_.create())
        fail(QStringLiteral("nelze založit dočasný soubor: ") + czechReason(file_.errorString()) + u'.');
    zlib_filefunc64_def f = deviceFunctions();
    zip_ = zipOpen2_64(static_cast<QIODevice *>(&file_), APPEND_STATUS_CREATE, nullptr, &f);
    if (!zip_)
        fail(QStringLiteral("nelze založit dočasný soubor."));
}

// Closes an archive that close has not finished. The result is ignored, as a destructor must not
// throw; file_ still exists here for minizip's last writes.
ZipWriter::~ZipWriter()
{
    if (zip_)
        zipClose(static_cast<zipFile>(zip_), nullptr);
}

// An empty what stands for a failed write, whose reason is taken from the scratch file.
void ZipWriter::fail(const QString &what) const
{
    const QString reason =
        what.isEmpty() ? QStringLiteral("dočasný soubor nelze zapsat: ") + czechReason(file_.errorString()) + u'.' : what;
    if (target_.isEmpty())
        throw InputError(QStringLiteral("Archiv zip nelze zapsat: ") + reason);
    throw InputError(QStringLiteral("Soubor „") + target_ + QStringLiteral("“ nelze zapsat: ") + reason);
}

namespace {

zip_fileinfo entryInfo()
{
    zip_fileinfo info{};
    const QDateTime now = QDateTime::currentDateTime();
    info.tmz_date.tm_year = uInt(now.date().year());
    // minizip counts months from 0, QDate from 1: March is passed as 2.
    info.tmz_date.tm_mon = uInt(now.date().month() - 1);
    info.tmz_date.tm_mday = uInt(now.date().day());
    info.tmz_date.tm_hour = uInt(now.time().hour());
    info.tmz_date.tm_min = uInt(now.time().minute());
    info.tmz_date.tm_sec = uInt(now.time().second());
    return info;
}

} // namespace

void ZipWriter::begin(const QString &name)
{
    const zip_fileinfo info = entryInfo();
    if (zipOpenNewFileInZip64(static_cast<zipFile>(zip_), name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                              nullptr, Z_DEFLATED, Z_BEST_SPEED, 0)
        != ZIP_OK)
        fail({});
}

// Works on its argument and local state alone, so several pieces can be deflated at once. Each
// starts with a fresh zlib stream and refers to no earlier piece's data, which is what lets them
// be joined afterwards.
ZipWriter::Piece ZipWriter::deflatePiece(QByteArrayView bytes)
{
    Piece piece;
    piece.size = bytes.size();
    piece.crc = quint32(crc32(0L, nullptr, 0));
    z_stream z{};
    // Raw deflate, as a zip entry holds it, at the level of every other entry.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    const char *in = bytes.data();
    qsizetype left = bytes.size();
    piece.deflated.resize(qsizetype(deflateBound(&z, uLong(std::min<qsizetype>(left, qsizetype(1) << 30)))) + 64);
    qsizetype out = 0;
    bool failed = false;
    for (;;) {
        // zlib takes at most 4 GB at once.
        if (z.avail_in == 0 && left > 0) {
            const qsizetype now = std::min<qsizetype>(left, qsizetype(1) << 30);
            piece.crc = quint32(crc32(uLong(piece.crc), reinterpret_cast<const Bytef *>(in), uInt(now)));
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
            z.avail_in = uInt(now);
            in += now;
            // Reaches zero as the last chunk is handed over, so the same pass already flushes: 1.5
            // GB takes 1 GB without a flush, then the rest with one.
            left -= now;
        }
        // A sync flush ends the piece on a byte boundary without ending the
        // stream, so that the next piece can follow it.
        const int flush = left == 0 ? Z_SYNC_FLUSH : Z_NO_FLUSH;
        // A sync flush needs more than a few bytes of output room, or zlib may repeat its marker;
        // doubling also covers a first size that was too small.
        if (piece.deflated.size() - out < 64)
            piece.deflated.resize(piece.deflated.size() * 2);
        z.next_out = reinterpret_cast<Bytef *>(piece.deflated.data() + out);
        z.avail_out = uInt(std::min<qsizetype>(piece.deflated.size() - out, qsizetype(1) << 30));
        const uInt room = z.avail_out;
        const int status = deflate(&z, flush);
        out += qsizetype(room - z.avail_out);
        if (status == Z_STREAM_ERROR) {
            failed = true;
            break;
        }
        // Room left in the output shows that the flush is complete. A full buffer may mean that
        // more is pending, so the loop goes round again.
        if (flush == Z_SYNC_FLUSH && z.avail_in == 0 && z.avail_out != 0)
            break;
    }
    // Runs before the throw so that zlib's memory is released. The stream was deliberately left
    // unfinished, so the returned status says nothing useful.
    deflateEnd(&z);
    if (failed)
        throw std::bad_alloc();
    // Room was made for the worst case, several times what a sheet's XML
    // deflates to; a piece waiting its turn keeps only its bytes.
    piece.deflated.truncate(out);
    piece.deflated.squeeze();
    return piece;
}

// The raw flag, the 1 after the level, makes minizip store the bytes as given. The checksum and
// the unpacked size must then be gathered here and passed at the end.
void ZipWriter::beginPieces(const QString &name)
{
    const zip_fileinfo info = entryInfo();
    if (zipOpenNewFileInZip2_64(static_cast<zipFile>(zip_), name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                                nullptr, Z_DEFLATED, Z_BEST_SPEED, 1, 0)
        != ZIP_OK)
        fail({});
    piecesCrc_ = quint32(crc32(0L, nullptr, 0));
    piecesSize_ = 0;
}

void ZipWriter::writePiece(const Piece &piece)
{
    write(piece.deflated);
    // Joins two checksums without the raw bytes, from the length of the second part. The order
    // counts, so pieces must be written in the order of their data.
    piecesCrc_ = quint32(crc32_combine(uLong(piecesCrc_), uLong(piece.crc), z_off_t(piece.size)));
    // Counts raw bytes, not deflated ones: pieces made from 1000 and 500 bytes give 1500.
    piecesSize_ += piece.size;
}

void ZipWriter::endPieces()
{
    // The stream's last block: empty, fixed codes, marked last.
    static const char last[] = {0x03, 0x00};
    // Can follow directly, because each piece's sync flush ended on a byte boundary.
    write(QByteArrayView(last, 2));
    if (zipCloseFileInZipRaw64(static_cast<zipFile>(zip_), ZPOS64_T(piecesSize_), uLong(piecesCrc_)) != ZIP_OK)
        fail({});
}

void ZipWriter::write(QByteArrayView bytes)
{
    // minizip takes at most 4 GB at once.
    while (!bytes.isEmpty()) {
        const qsizetype n = std::min<qsizetype>(bytes.size(), qsizetype(1) << 30);
        if (zipWriteInFileInZip(static_cast<zipFile>(zip_), bytes.data(), unsigned(n)) != ZIP_OK)
            fail({});
        bytes = bytes.sliced(n);
    }
}

void ZipWriter::end()
{
    if (zipCloseFileInZip(static_cast<zipFile>(zip_)) != ZIP_OK)
        fail({});
}

void ZipWriter::close()
{
    if (!zip_)
        return;
    const int closed = zipClose(static_cast<zipFile>(zip_), nullptr);
    // Cleared before fail can throw, so neither the destructor nor a later close uses the freed
    // handle.
    zip_ = nullptr;
    if (closed != ZIP_OK)
        fail({});
}

// Four pieces in flight keep the workbook within a few percent of eight's
// time, with half the raw megabytes waiting.
PieceQueue::PieceQueue(ZipWriter &zip)
    : zip_(&zip), mostWaiting_(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4))
{
}

// Waits for the pieces still queued but does not write them. wait, unlike get, does not rethrow
// what a job threw, so nothing escapes the destructor.
PieceQueue::~PieceQueue()
{
    for (auto &piece : waiting_)
        if (piece.valid())
            piece.wait();
    {
        // Under the lock, a worker cannot miss the stop between testing its condition and going to
        // sleep.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    ready_.notify_all();
    for (std::thread &t : workers_)
        t.join();
}

// With the queue full, the oldest piece is written first, waiting until it is made; with room for
// four, the fifth add writes the first piece. An exception from that earlier job therefore comes
// out here.
void PieceQueue::add(std::function<ZipWriter::Piece()> make)
{
    if (waiting_.size() >= mostWaiting_)
        writeFirst();
    std::packaged_task<ZipWriter::Piece()> job(std::move(make));
    waiting_.push_back(job.get_future());
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    // Threads start one per add up to the limit, so a single piece costs a single thread.
    if (workers_.size() < mostWaiting_)
        workers_.emplace_back([this] { work(); });
    ready_.notify_one();
}

void PieceQueue::work()
{
    std::unique_lock lock(mutex_);
    while (true) {
        ready_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        // Jobs left in the queue are still done after the stop; a worker leaves once none remain.
        if (jobs_.empty())
            return;
        std::packaged_task<ZipWriter::Piece()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Released while the job runs, or the workers would deflate one after another.
        lock.unlock();
        // What the job throws goes to its future.
        job();
        lock.lock();
    }
}

void PieceQueue::writeFirst()
{
    std::future<ZipWriter::Piece> next = std::move(waiting_.front());
    // Removed before get, which may throw, so a failed piece is not met again by drain or the
    // destructor.
    waiting_.pop_front();
    zip_->writePiece(next.get());
}

// Must come before endPieces, which would otherwise close the entry without the waiting pieces.
void PieceQueue::drain()
{
    while (!waiting_.empty())
        writeFirst();
}

bool ZipWriter::copyTo(QIODevice &out)
{
    // zipClose writes the archive's central directory, so the file is not a complete zip before
    // this.
    close();
    return copyInto(file_, out);
}

QByteArray ZipWriter::finish()
{
    close();
    // The position is where minizip last wrote, so reading starts over from the beginning.
    file_.seek(0);
    return file_.readAll();
}

} // namespace kel::batch
