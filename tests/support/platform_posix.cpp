/*
 * Supplies the system-dependent parts of the tests on POSIX: error texts in strerror's words, a
 * runtime folder, a Windows-1250 encoder built on iconv, and two guards over process-wide state.
 * FileSizeLimit and LocaleSettings save the old state in their constructor and put it back in
 * their destructor, so guards of one kind that overlap must end in the reverse order of their
 * start.
 */
#include "platform.h"

#include <QDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iconv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel::test {

namespace {

// LocaleSettings pairs these by index with its arguments and its saved values, so the order must
// stay the same in all three.
const char *const localeVariables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

QByteArray privateRuntimeDir()
{
    const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/kelvora-test-runtime-" + QByteArray::number(getuid());
    ::mkdir(dir.constData(), 0700);
    return dir;
}

void setUserLocaleAtStart(const QString &name)
{
    qputenv("LC_ALL", name.toUtf8());
    qunsetenv("LANGUAGE");
}

// Tests run as root, who may create a folder anywhere else.
QString pathInMissingFolder() { return QStringLiteral("/proc/kelvora-missing/a.txt"); }

QString reasonMissingFolder() { return reason(ENOENT); }

QString reasonParentIsFile() { return reason(ENOTDIR); }

QString pathAsShown(QString path) { return path; }

SystemEncoding systemWindows1250(char32_t character, QByteArray &out)
{
    static const iconv_t converter = iconv_open("WINDOWS-1250", "UTF-8");
    if (converter == iconv_t(-1))
        return SystemEncoding::NoConverter;
    QByteArray utf8 = QString::fromUcs4(&character, 1).toUtf8();
    char buffer[8];
    char *in = utf8.data();
    size_t inLeft = static_cast<size_t>(utf8.size());
    char *o = buffer;
    size_t outLeft = sizeof buffer;
    // Called without buffers, iconv drops any state an earlier call left in the shared converter.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &inLeft, &o, &outLeft) == size_t(-1))
        return SystemEncoding::NotInCodePage;
    out = QByteArray(buffer, o - buffer);
    return SystemEncoding::Encoded;
}

// The limit of the file size makes write(2) fail with EFBIG once reached;
// the signal it sends as well is ignored meanwhile.
struct FileSizeLimit::Saved {
    rlimit limit{};
    void (*handler)(int) = nullptr;
};

FileSizeLimit::FileSizeLimit(qint64 bytes) : saved_(std::make_unique<Saved>())
{
    getrlimit(RLIMIT_FSIZE, &saved_->limit);
    // Ignored before the limit drops, since SIGXFSZ ends the process by default; the destructor
    // undoes the two steps in reverse.
    saved_->handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_->limit;
    // Only the soft limit moves: an unprivileged process could not raise a lowered hard limit
    // again.
    small.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &small);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &saved_->limit);
    std::signal(SIGXFSZ, saved_->handler);
}

struct LocaleSettings::Saved {
    QByteArray values[3];
};

LocaleSettings::LocaleSettings(const QString &lcAll, const QString &lcNumeric, const QString &lang)
    : saved_(std::make_unique<Saved>())
{
    const QString values[] = {lcAll, lcNumeric, lang};
    for (int i = 0; i < 3; ++i) {
        saved_->values[i] = qgetenv(localeVariables[i]);
        values[i].isEmpty() ? qunsetenv(localeVariables[i]) : qputenv(localeVariables[i], values[i].toUtf8());
    }
}

LocaleSettings::~LocaleSettings()
{
    // A variable that was not set was saved as a null array and is removed again; one set to an
    // empty string is empty but not null, and gets its empty value back.
    for (int i = 0; i < 3; ++i)
        saved_->values[i].isNull() ? qunsetenv(localeVariables[i]) : qputenv(localeVariables[i], saved_->values[i]);
}

bool pdfToolsExpected() { return true; }

} // namespace kel::test
