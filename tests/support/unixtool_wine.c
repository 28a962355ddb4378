/* A Linux tool as a Windows program, for the Windows tests under Wine: a copy
 * of this program named pdftotext.exe runs the Linux pdftotext with the same
 * arguments and hands back its standard output, standard error and exit
 * code, so a test that reads a PDF back runs unchanged.
 *
 * Wine starts a Linux program on its own, but gives it neither the handles
 * the caller asked for nor a process to wait on. The tool therefore runs in
 * a shell that writes its output and then its exit code to files, which
 * this program waits for and copies to its own handles. Arguments that are
 * Windows paths become the Linux paths Wine maps them to. */

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

typedef char *(CDECL *UnixFileName)(LPCWSTR);

static UnixFileName unixFileName;

/* A UTF-8 copy of a UTF-16 text. */
static char *utf8(const wchar_t *text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char *out = malloc(size);
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, NULL, NULL);
    return out;
}

static wchar_t *utf16(const char *text)
{
    int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
    wchar_t *out = malloc(size * sizeof(wchar_t));
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out, size);
    return out;
}

static int isWindowsPath(const wchar_t *arg)
{
    return ((arg[0] >= L'A' && arg[0] <= L'Z') || (arg[0] >= L'a' && arg[0] <= L'z')) && arg[1] == L':'
           && (arg[2] == L'\\' || arg[2] == L'/');
}

static char *linuxPath(const wchar_t *windowsPath)
{
    char *path = unixFileName(windowsPath);
    if (!path) {
        fprintf(stderr, "unixtool: no Linux path for %ls\n", windowsPath);
        exit(127);
    }
    return path;
}

/* Appends one argument to a command line, quoted as CommandLineToArgvW
 * splits it again. */
static void appendQuoted(char **line, size_t *size, const char *arg)
{
    size_t need = strlen(*line) + 2 * strlen(arg) + 4;
    if (need > *size) {
        *size = need * 2;
        *line = realloc(*line, *size);
    }
    char *out = *line + strlen(*line);
    if (out != *line)
        *out++ = ' ';
    *out++ = '"';
    for (const char *p = arg;; ++p) {
        size_t backslashes = 0;
        while (*p == '\\') {
            ++backslashes;
            ++p;
        }
        if (*p == '\0') {
            for (size_t i = 0; i < 2 * backslashes; ++i)
                *out++ = '\\';
            break;
        }
        if (*p == '"') {
            for (size_t i = 0; i < 2 * backslashes + 1; ++i)
                *out++ = '\\';
        } else {
            for (size_t i = 0; i < backslashes; ++i)
                *out++ = '\\';
        }
        *out++ = *p;
    }
    *out++ = '"';
    *out = '\0';
}

/* Copies a whole file to a handle; a missing file copies nothing. */
static void copyTo(const wchar_t *file, DWORD handleId)
{
    HANDLE in = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (in == INVALID_HANDLE_VALUE)
        return;
    HANDLE out = GetStdHandle(handleId);
    char buffer[65536];
    DWORD got, written;
    while (ReadFile(in, buffer, sizeof buffer, &got, NULL) && got > 0)
        WriteFile(out, buffer, got, &written, NULL);
    CloseHandle(in);
}

int wmain(int argc, wchar_t **argv)
{
    unixFileName = (UnixFileName)(void (*)(void))GetProcAddress(GetModuleHandleW(L"kernel32.dll"),
                                                                "wine_get_unix_file_name");
    if (!unixFileName) {
        fputs("unixtool: runs only under Wine\n", stderr);
        return 127;
    }

    /* The tool is this program's own name without ".exe". */
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(NULL, self, MAX_PATH);
    wchar_t *name = wcsrchr(self, L'\\');
    name = name ? name + 1 : self;
    wchar_t *dot = wcsrchr(name, L'.');
    if (dot)
        *dot = L'\0';

    /* A scratch folder of this run for the output and the exit code. */
    wchar_t temp[MAX_PATH], dir[MAX_PATH], outFile[MAX_PATH], errFile[MAX_PATH], statusFile[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    swprintf(dir, MAX_PATH, L"%lsunixtool-%lu-%lu", temp, GetCurrentProcessId(), GetTickCount());
    if (!CreateDirectoryW(dir, NULL)) {
        fprintf(stderr, "unixtool: cannot create %ls\n", dir);
        return 127;
    }
    swprintf(outFile, MAX_PATH, L"%ls\\out", dir);
    swprintf(errFile, MAX_PATH, L"%ls\\err", dir);
    swprintf(statusFile, MAX_PATH, L"%ls\\status", dir);

    size_t size = 4096;
    char *line = calloc(size, 1);
    appendQuoted(&line, &size, "Z:\\bin\\sh");
    appendQuoted(&line, &size, "-c");
    appendQuoted(&line, &size,
                 "o=$1 e=$2 s=$3; shift 3; \"$@\" >\"$o\" 2>\"$e\"; echo $? >\"$s.part\"; mv \"$s.part\" \"$s\"");
    appendQuoted(&line, &size, "sh");
    appendQuoted(&line, &size, linuxPath(outFile));
    appendQuoted(&line, &size, linuxPath(errFile));
    appendQuoted(&line, &size, linuxPath(statusFile));
    appendQuoted(&line, &size, utf8(name));
    for (int i = 1; i < argc; ++i)
        appendQuoted(&line, &size, isWindowsPath(argv[i]) ? linuxPath(argv[i]) : utf8(argv[i]));

    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, utf16(line), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        fprintf(stderr, "unixtool: cannot start %ls (error %lu)\n", name, GetLastError());
        return 127;
    }

    int status = 127;
    for (int waited = 0; waited < 120000; waited += 10) {
        FILE *file = _wfopen(statusFile, L"r");
        if (file) {
            if (fscanf(file, "%d", &status) != 1)
                status = 127;
            fclose(file);
            break;
        }
        Sleep(10);
    }
    copyTo(outFile, STD_OUTPUT_HANDLE);
    copyTo(errFile, STD_ERROR_HANDLE);
    DeleteFileW(outFile);
    DeleteFileW(errFile);
    DeleteFileW(statusFile);
    RemoveDirectoryW(dir);
    return status;
}
