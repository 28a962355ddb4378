#include "batch/io/csvinput.h"

#include "batch/engine/inputerror.h"
#include "common/win1250.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace kel::batch {

namespace {

constexpr qint64 chunkSize = 1 << 20;

// Length of the sequence a lead byte starts; 0 for a byte that starts none.
int sequenceLength(unsigned char b)
{
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

// Checks one sequence of n bytes at p (all present); the ranges of the
// second byte rule out overlong forms, surrogates and code points past
// U+10FFFF.
bool validSequence(const unsigned char *p, int n)
{
    for (int i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return false;
    if (n == 3) {
        if (p[0] == 0xE0 && p[1] < 0xA0)
            return false;
        if (p[0] == 0xED && p[1] > 0x9F)
            return false;
    } else if (n == 4) {
        if (p[0] == 0xF0 && p[1] < 0x90)
            return false;
        if (p[0] == 0xF4 && p[1] > 0x8F)
            return false;
    }
    return true;
}

// Validates bytes; a sequence cut off at the end is left for the caller
// (*tail is its length) unless final.
bool validateUtf8(const char *data, qsizetype size, bool final, qsizetype *badOffset, qsizetype *tail)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    qsizetype i = 0;
    *tail = 0;
    while (i < size) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int n = sequenceLength(p[i]);
        if (n == 0) {
            *badOffset = i;
            return false;
        }
        if (i + n > size) {
            // Bytes present so far must still be continuation bytes.
            for (qsizetype k = i + 1; k < size; ++k)
                if ((p[k] & 0xC0) != 0x80) {
                    *badOffset = i;
                    return false;
                }
            if (final) {
                *badOffset = i;
                return false;
            }
            *tail = size - i;
            return true;
        }
        if (!validSequence(p + i, n)) {
            *badOffset = i;
            return false;
        }
        i += n;
    }
    return true;
}

// Counts, over bytes, the valid sequences of more than one byte and the
// places where a bad one starts (going on a byte after each); a sequence
// cut off at the end is left for the caller (*tail is its length) unless
// final.
void countUtf8(const char *data, qsizetype size, bool final, qint64 *valid, qint64 *bad, qsizetype *tail)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    qsizetype i = 0;
    *tail = 0;
    while (i < size) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int n = sequenceLength(p[i]);
        if (n > 0 && i + n > size && !final) {
            bool continuation = true;
            for (qsizetype k = i + 1; k < size; ++k)
                continuation = continuation && (p[k] & 0xC0) == 0x80;
            if (continuation) {
                *tail = size - i;
                return;
            }
        }
        if (n == 0 || i + n > size || !validSequence(p + i, n)) {
            ++*bad;
            ++i;
            continue;
        }
        ++*valid;
        i += n;
    }
}

// Validated UTF-8 as text, every character kept: QString::fromUtf8 drops a
// U+FEFF at the start of what it is given, which at the start of a chunk
// is a character of a cell, not the file's byte-order mark (that one is
// skipped before the first chunk).
QString utf8Text(QByteArrayView bytes)
{
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(bytes);
}

qint64 countLines(QStringView text)
{
    qint64 n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
            ++n;
    return n;
}

} // namespace

bool isValidUtf8(const char *data, qsizetype size, qsizetype *badOffset)
{
    qsizetype bad = 0, tail = 0;
    const bool ok = validateUtf8(data, size, true, &bad, &tail);
    if (!ok && badOffset)
        *badOffset = bad;
    return ok;
}

CsvSource::CsvSource(const QString &path, std::optional<CsvEncoding> encoding, std::optional<Convention> convention)
    : path_(path), file_(path), conventionOverride_(convention)
{
    const bool standardInput = path == standardInputName;
    if (!standardInput && QFileInfo(path).isDir())
        throw InputError(QStringLiteral("Soubor „") + path_ + QStringLiteral("“ nelze otevřít: je to složka."));
    if (!(standardInput ? file_.open(stdin, QIODevice::ReadOnly) : file_.open(QIODevice::ReadOnly)))
        throw InputError(QStringLiteral("Soubor „") + path_ + QStringLiteral("“ nelze otevřít: ") + file_.errorString());
    if (file_.isSequential()) {
        // A pipe, a FIFO or the standard input cannot go back to its start,
        // which the encoding check needs: its bytes are taken whole first,
        // as a file's would be read.
        const QByteArray all = file_.readAll();
        if (file_.error() != QFileDevice::NoError)
            fail(QStringLiteral("soubor nelze přečíst: ") + file_.errorString(), 0);
        whole_.setData(all);
        whole_.open(QIODevice::ReadOnly);
        in_ = &whole_;
    }
    size_ = in_->size();

    const QByteArray start = in_->peek(3);
    const bool bom = start == QByteArrayLiteral("\xEF\xBB\xBF");
    // A UTF-16 byte-order mark is no text of any code page: it holds
    // whatever encoding was asked for.
    if (start.startsWith("\xFF\xFE"))
        utf16_ = Utf16::LittleEndian;
    else if (start.startsWith("\xFE\xFF"))
        utf16_ = Utf16::BigEndian;
    if (utf16_ != Utf16::None)
        encoding_ = CsvEncoding::Utf8;
    else if (encoding)
        encoding_ = *encoding;
    else if (bom)
        encoding_ = CsvEncoding::Utf8;
    else {
        // Valid UTF-8 throughout is UTF-8. A file of many valid sequences
        // and a few bad bytes is UTF-8 too, damaged: read as the code page
        // every letter of it would change silently, so it is read as UTF-8
        // and refused at the first bad byte, with its line. Refused, not
        // read with the byte replaced and a warning: a replaced letter
        // changes a name, a scenario or a header's column without stopping
        // anything, and a warning among a country's rows is easily missed;
        // the planner can save the file again and know every text is as
        // typed. Few valid sequences among the bad bytes is the code page,
        // where a valid pair comes only by chance ("Úž" is one).
        encoding_ = CsvEncoding::Utf8;
        qint64 valid = 0, bad = 0;
        qsizetype tail = 0;
        QByteArray carry;
        while (true) {
            QByteArray chunk = carry + in_->read(chunkSize);
            if (readFailed())
                fail(QStringLiteral("soubor nelze přečíst: ") + in_->errorString(), 0);
            const bool final = in_->atEnd();
            countUtf8(chunk.constData(), chunk.size(), final, &valid, &bad, &tail);
            carry = chunk.right(tail);
            if (final)
                break;
        }
        if (bad > 0 && valid >= 2 * bad)
            nearlyUtf8_ = true;
        else if (bad > 0)
            encoding_ = CsvEncoding::Windows1250;
        in_->seek(0);
    }
    if (utf16_ != Utf16::None)
        in_->read(2), bytesRead_ = 2;
    else if (bom)
        in_->read(3), bytesRead_ = 3;

    // The separator is the header line's: the one it has most of.
    QStringList header;
    while (!atEnd_ && !buffer_.contains(u'\n') && !buffer_.contains(u'\r'))
        fill();
    const qsizetype end = [&] {
        const qsizetype lf = buffer_.indexOf(u'\n'), cr = buffer_.indexOf(u'\r');
        if (lf < 0)
            return cr < 0 ? buffer_.size() : cr;
        return cr < 0 ? lf : std::min(lf, cr);
    }();
    const QStringView first = QStringView(buffer_).left(end);
    const qsizetype semicolons = first.count(u';'), commas = first.count(u','), tabs = first.count(u'\t');
    if (semicolons >= commas && semicolons >= tabs && semicolons > 0)
        separator_ = u';';
    else if (tabs >= commas && tabs > 0)
        separator_ = u'\t';
    else if (commas > 0)
        separator_ = u',';
}

void CsvSource::fail(const QString &what, qint64 line) const
{
    throw InputError(QStringLiteral("Soubor „") + path_ + QStringLiteral("“")
                     + (line > 0 ? QStringLiteral(", řádek ") + QString::number(line) : QString())
                     + QStringLiteral(": ") + what);
}

bool CsvSource::readFailed() const { return in_ == &file_ && file_.error() != QFileDevice::NoError; }

bool CsvSource::fill()
{
    if (atEnd_)
        return false;
    QByteArray chunk = in_->read(chunkSize);
    if (readFailed())
        fail(QStringLiteral("soubor nelze přečíst: ") + in_->errorString(), line_);
    bytesRead_ += chunk.size();
    const bool final = chunk.isEmpty() || in_->atEnd();
    // What was handed out already goes; the rest of a record stays.
    buffer_.remove(0, pos_);
    pos_ = 0;
    if (utf16_ != Utf16::None) {
        fillUtf16(chunk, final);
    } else if (encoding_ == CsvEncoding::Utf8) {
        // Lines up to the bad bytes are counted so the place is exact.
        qsizetype bad = 0, tail = 0;
        utf8Carry_ += chunk;
        if (!validateUtf8(utf8Carry_.constData(), utf8Carry_.size(), final, &bad, &tail)) {
            const QString good = utf8Text(QByteArrayView(utf8Carry_.constData(), bad));
            fail(QStringLiteral("text není v kódování UTF-8 (bajt 0x")
                     + QString::number(static_cast<unsigned char>(utf8Carry_[bad]), 16).toUpper()
                     + QStringLiteral(" na pozici ") + QString::number(bytesRead_ - utf8Carry_.size() + bad + 1)
                     + (nearlyUtf8_ ? QStringLiteral("); jinde je soubor v UTF-8, toto místo je poškozené. Opravte "
                                                     "ho, nebo tabulku uložte znovu jako CSV v kódování UTF-8.")
                                    : QStringLiteral(").")),
                 lineOf(good));
        }
        buffer_ += utf8Text(QByteArrayView(utf8Carry_.constData(), utf8Carry_.size() - tail));
        utf8Carry_ = utf8Carry_.right(tail);
    } else {
        qsizetype bad = 0;
        const std::optional<QString> text = fromWindows1250(chunk, &bad);
        if (!text)
            fail(QStringLiteral("bajt 0x") + QString::number(static_cast<unsigned char>(chunk[bad]), 16).toUpper()
                     + QStringLiteral(" nemá v kódování Windows-1250 žádný znak."),
                 lineOf(*fromWindows1250(chunk.left(bad))));
        buffer_ += *text;
    }
    if (final)
        atEnd_ = true;
    return true;
}

void CsvSource::fillUtf16(const QByteArray &chunk, bool final)
{
    utf16Carry_ += chunk;
    const auto *b = reinterpret_cast<const unsigned char *>(utf16Carry_.constData());
    const qsizetype units = utf16Carry_.size() / 2;
    QString text(units, Qt::Uninitialized);
    char16_t *u = reinterpret_cast<char16_t *>(text.data());
    if (utf16_ == Utf16::LittleEndian)
        for (qsizetype i = 0; i < units; ++i)
            u[i] = char16_t(b[2 * i] | (b[2 * i + 1] << 8));
    else
        for (qsizetype i = 0; i < units; ++i)
            u[i] = char16_t((b[2 * i] << 8) | b[2 * i + 1]);
    const auto bad = [&](qsizetype i) {
        fail(QStringLiteral("text není v kódování UTF-16 (bajt na pozici ")
                 + QString::number(bytesRead_ - utf16Carry_.size() + 2 * i + 1) + QStringLiteral(")."),
             lineOf(QStringView(text).left(i)));
    };
    // Surrogates come in pairs; a high one at the end waits for the next
    // chunk.
    qsizetype i = 0;
    while (i < units) {
        if (QChar::isHighSurrogate(u[i])) {
            if (i + 1 == units) {
                if (final)
                    bad(i);
                break;
            }
            if (!QChar::isLowSurrogate(u[i + 1]))
                bad(i);
            i += 2;
        } else if (QChar::isLowSurrogate(u[i])) {
            bad(i);
        } else {
            ++i;
        }
    }
    if (final && utf16Carry_.size() > 2 * i)
        fail(QStringLiteral("soubor v kódování UTF-16 končí uprostřed znaku; není zkrácený?"),
             lineOf(QStringView(text).left(i)));
    buffer_ += QStringView(text).left(i);
    utf16Carry_ = utf16Carry_.mid(2 * i);
}

qint64 CsvSource::lineOf(QStringView decodedBefore) const
{
    const QStringView rest = QStringView(buffer_).mid(pos_);
    qint64 line = line_ + countLines(rest) + countLines(decodedBefore);
    // A CR and its LF on the two sides of a chunk's end are one line break;
    // a CR the reader took just before the chunk is one whatever follows.
    if (rest.endsWith(u'\r') && decodedBefore.startsWith(u'\n'))
        --line;
    if (crPending_ && !decodedBefore.startsWith(u'\n'))
        ++line;
    return line;
}

bool CsvSource::next(QStringList &record, qint64 &rowNumber)
{
    record.clear();
    // Room for a record: at least one more line break must be in the
    // buffer, or the end of the file.
    QString cell;
    bool quoted = false;    // inside quotes
    bool wasQuoted = false; // the cell began with a quote
    bool any = false;
    qint64 quoteLine = line_;
    while (true) {
        if (pos_ >= buffer_.size()) {
            if (!fill()) {
                if (quoted)
                    fail(QStringLiteral("soubor končí uvnitř uvozovek, které začínají na řádku ")
                             + QString::number(quoteLine) + QStringLiteral("; není zkrácený?"),
                         line_);
                if (!any && cell.isEmpty())
                    return false;
                record << cell;
                rowNumber = ++records_;
                return true;
            }
            continue;
        }
        {
            // Plain characters go into the cell as one run.
            const QChar *data = buffer_.constData();
            const qsizetype size = buffer_.size();
            qsizetype end = pos_;
            if (quoted) {
                while (end < size && data[end] != u'"' && data[end] != u'\n' && data[end] != u'\r')
                    ++end;
            } else {
                while (end < size && data[end] != separator_ && data[end] != u'"' && data[end] != u'\n'
                       && data[end] != u'\r')
                    ++end;
            }
            if (end > pos_) {
                cell.append(data + pos_, end - pos_);
                pos_ = end;
                any = true;
                continue;
            }
        }
        const QChar ch = buffer_[pos_++];
        any = true;
        if (quoted) {
            if (ch == u'"') {
                if (pos_ >= buffer_.size() && !atEnd_) {
                    --pos_;
                    fill();
                    ++pos_;
                }
                if (pos_ < buffer_.size() && buffer_[pos_] == u'"') {
                    cell += u'"';
                    ++pos_;
                } else {
                    quoted = false;
                }
            } else {
                if (ch == u'\r')
                    lookPastCr();
                if (ch == u'\n' || (ch == u'\r' && (pos_ >= buffer_.size() || buffer_[pos_] != u'\n')))
                    ++line_;
                cell += ch;
            }
            continue;
        }
        if (ch == separator_) {
            record << cell;
            cell.clear();
            wasQuoted = false;
        } else if (ch == u'"' && cell.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            quoteLine = line_;
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r') {
                lookPastCr();
                if (pos_ < buffer_.size() && buffer_[pos_] == u'\n')
                    ++pos_;
            }
            ++line_;
            record << cell;
            rowNumber = ++records_;
            return true;
        } else {
            cell += ch;
        }
    }
}

void CsvSource::lookPastCr()
{
    // A CR at the chunk's end: whether an LF follows is in the next one.
    if (pos_ < buffer_.size() || atEnd_)
        return;
    crPending_ = true;
    fill();
    crPending_ = false;
}

QString CsvSource::decimalCommaHint() const
{
    if (separator_ != u',')
        return {};
    return QStringLiteral("Tabulka má jako oddělovač čárku, takže čísla s desetinnou čárkou v ní nejdou oddělit — "
                          "uložte ji se středníkem, nebo uzavřete čísla do uvozovek a spusťte kelvora-davka s volbou "
                          "--desetinna-carka.");
}

Convention CsvSource::convention() const
{
    if (conventionOverride_)
        return *conventionOverride_;
    return separator_ == u',' ? Convention::DecimalPoint : Convention::DecimalComma;
}

double CsvSource::progress() const { return size_ > 0 ? double(bytesRead_) / double(size_) : 1.0; }

} // namespace kel::batch
