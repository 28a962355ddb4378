#include "platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <windows.h>

#include <cstring>

namespace kel::test {

namespace {

// The same words the save shows: the system's text without its period.
QString reason(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString out = QString::fromWCharArray(text, static_cast<int>(length)).trimmed();
    LocalFree(text);
    if (out.endsWith(u'.'))
        out.chop(1);
    return out;
}

// ---- the size limit: the program's own calls of WriteFile, redirected

using WriteFileFunction = BOOL(WINAPI *)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);

WriteFileFunction realWriteFile = nullptr;
qint64 sizeLimit = -1;

BOOL WINAPI limitedWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    LARGE_INTEGER zero{}, position{};
    if (sizeLimit >= 0 && GetFileType(file) == FILE_TYPE_DISK &&
        SetFilePointerEx(file, zero, &position, FILE_CURRENT) && position.QuadPart + size > sizeLimit) {
        if (written)
            *written = 0;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return realWriteFile(file, data, size, written, overlapped);
}

// The slot of the program's import table through which its code calls
// function of dll. The code under test is linked into the test program, so
// the slot catches its calls and no one else's.
void **importSlot(const char *dll, const char *function)
{
    auto *base = reinterpret_cast<BYTE *>(GetModuleHandleW(nullptr));
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto *entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress); entry->Name;
         ++entry) {
        if (_stricmp(reinterpret_cast<const char *>(base + entry->Name), dll) != 0 || !entry->OriginalFirstThunk)
            continue;
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + entry->OriginalFirstThunk);
        auto *addresses = reinterpret_cast<IMAGE_THUNK_DATA *>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++addresses) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto *byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) == 0)
                return reinterpret_cast<void **>(&addresses->u1.Function);
        }
    }
    return nullptr;
}

void setSlot(void **slot, void *value)
{
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

QString decimalSetting()
{
    wchar_t buffer[LOCALE_NAME_MAX_LENGTH];
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, LOCALE_NAME_MAX_LENGTH);
    return length > 1 ? QString::fromWCharArray(buffer, length - 1) : QString();
}

void setDecimalSetting(const QString &separator)
{
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, reinterpret_cast<const wchar_t *>(separator.utf16()));
}

} // namespace

SystemEncoding systemWindows1250(char32_t character, QByteArray &out)
{
    const QString text = QString::fromUcs4(&character, 1);
    char buffer[8];
    BOOL usedDefault = FALSE;
    // No best fit: "ž" for "ź" would count as a character of the code page.
    const int length = WideCharToMultiByte(1250, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t *>(text.utf16()),
                                           static_cast<int>(text.size()), buffer, sizeof buffer, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return SystemEncoding::NotInCodePage;
    // Windows' table also gives the five bytes the code page leaves
    // undefined (81 83 88 90 98) to the C1 controls of the same number; the
    // code page proper has no such characters.
    if (length == 1 && character == static_cast<unsigned char>(buffer[0]) && character >= 0x80 && character < 0xA0)
        return SystemEncoding::NotInCodePage;
    out = QByteArray(buffer, length);
    return SystemEncoding::Encoded;
}

QByteArray privateRuntimeDir()
{
    // The user's own temporary folder is private to the user already.
    const QString dir = QDir::tempPath() + QStringLiteral("/kelvora-test-runtime");
    QDir().mkpath(dir);
    return dir.toLocal8Bit();
}

// Qt on Windows takes the system locale's name from LANG where it is set,
// before it asks the system for the user's.
void setUserLocaleAtStart(const QString &name) { qputenv("LANG", name.section(u'.', 0, 0).toUtf8()); }

QString pathInMissingFolder()
{
    return QDir::tempPath() + QStringLiteral("/kelvora-missing-") + QString::number(GetCurrentProcessId()) +
           QStringLiteral("/a.txt");
}

QString reasonMissingFolder() { return reason(ERROR_PATH_NOT_FOUND); }

// The system does not tell a file on the path from a missing folder.
QString reasonParentIsFile() { return reason(ERROR_PATH_NOT_FOUND); }

QString pathAsShown(QString path) { return path.replace(u'/', u'\\'); }

struct FileSizeLimit::Saved {
    void **slot = nullptr;
};

FileSizeLimit::FileSizeLimit(qint64 bytes) : saved_(std::make_unique<Saved>())
{
    saved_->slot = importSlot("kernel32.dll", "WriteFile");
    if (!saved_->slot) {
        qWarning("FileSizeLimit: the program does not import WriteFile; no limit is set");
        return;
    }
    realWriteFile = reinterpret_cast<WriteFileFunction>(*saved_->slot);
    sizeLimit = bytes;
    setSlot(saved_->slot, reinterpret_cast<void *>(&limitedWriteFile));
}

FileSizeLimit::~FileSizeLimit()
{
    if (!saved_->slot)
        return;
    setSlot(saved_->slot, reinterpret_cast<void *>(realWriteFile));
    sizeLimit = -1;
}

struct LocaleSettings::Saved {
    QString decimal;
};

LocaleSettings::LocaleSettings(const QString &lcAll, const QString &lcNumeric, const QString &lang)
    : saved_(std::make_unique<Saved>())
{
    saved_->decimal = decimalSetting();
    for (const QString &name : {lcAll, lcNumeric, lang}) {
        if (!name.isEmpty()) {
            setDecimalSetting(QLocale(name.section(u'.', 0, 0).section(u'@', 0, 0)).decimalPoint());
            break;
        }
    }
}

LocaleSettings::~LocaleSettings() { setDecimalSetting(saved_->decimal); }

// Windows has no poppler; under Wine, scripts/windows.sh puts Windows
// stand-ins for the Linux tools on the path, and a missing one is a fault of
// that set-up.
bool pdfToolsExpected() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

} // namespace kel::test
