#pragma once

// The tests' means that differ between the systems; each system has its own
// platform_*.cpp. The tests themselves stay the same everywhere.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

namespace kel::test {

// A folder only this user may enter, for the runtime files Qt asks for.
QByteArray privateRuntimeDir();

// Makes the user one of this locale ("cs_CZ.UTF-8") as far as Qt can tell
// at start: call before the application object exists.
void setUserLocaleAtStart(const QString &name);

// An absolute path to a file in a folder that does not exist and that the
// test cannot create either.
QString pathInMissingFolder();

// The system's own reason for a save into a missing folder, and into a
// "folder" that is a regular file, as the save shows it.
QString reasonMissingFolder();
QString reasonParentIsFile();

// A path as a message on this system shows it: with backslashes on Windows,
// as the user sees paths in Explorer, unchanged elsewhere.
QString pathAsShown(QString path);

// One character through the system's own Windows-1250 converter: Encoded
// with its bytes in out, NotInCodePage, or NoConverter on a system without
// one.
enum class SystemEncoding { Encoded, NotInCodePage, NoConverter };
SystemEncoding systemWindows1250(char32_t character, QByteArray &out);

// Whether this system's test set-up installs poppler's PDF tools
// (pdftotext, pdfinfo, pdffonts): scripts/deps.sh does on Linux, and
// scripts/windows.sh gives the Windows tests under Wine stand-ins that run
// the Linux ones; Windows itself has none.
bool pdfToolsExpected();

// While it lives, a write that would make a file of this program larger
// than the limit fails, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// While it lives, the user's regional settings are those that the three
// POSIX locale variables describe (an empty text: unset), as far as the
// system has them: on Windows, the decimal separator of the locale that
// would win. Restores the earlier settings when it goes.
class LocaleSettings {
public:
    LocaleSettings(const QString &lcAll, const QString &lcNumeric, const QString &lang);
    ~LocaleSettings();
    LocaleSettings(const LocaleSettings &) = delete;
    LocaleSettings &operator=(const LocaleSettings &) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

} // namespace kel::test
