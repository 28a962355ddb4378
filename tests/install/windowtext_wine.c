/* The texts a window shows, as a user reads them: the visible window whose
 * caption begins with this text (the installer adds a page's own part to
 * its caption) and every control in it, one line each, UTF-8, into a file
 * (a Windows program's output does not reach a pipe under Wine). Exit code
 * 1 when no such window is there.
 *   windowtext.exe CAPTION OUT.txt */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

static FILE *out;

static void put(HWND window)
{
    /* The whole text: a shorter buffer gets nothing sensible from a rich
     * edit control of another program. */
    LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return;
    wchar_t *text = calloc((size_t)length + 1, sizeof *text);
    char *utf8 = calloc((size_t)length * 3 + 1, 1);
    if (!text || !utf8)
        exit(2);
    length = SendMessageW(window, WM_GETTEXT, (WPARAM)length + 1, (LPARAM)text);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, (int)length, utf8, (int)length * 3, NULL, NULL);
    if (bytes > 0)
        fprintf(out, "%.*s\n", bytes, utf8);
    free(text);
    free(utf8);
}

static BOOL CALLBACK child(HWND window, LPARAM unused)
{
    (void)unused;
    if (IsWindowVisible(window))
        put(window);
    return TRUE;
}

static const wchar_t *wanted;
static HWND found;

static BOOL CALLBACK top(HWND window, LPARAM unused)
{
    wchar_t caption[512];
    (void)unused;
    GetWindowTextW(window, caption, 512);
    if (IsWindowVisible(window) && wcsncmp(caption, wanted, wcslen(wanted)) == 0) {
        found = window;
        return FALSE;
    }
    return TRUE;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc != 3)
        return 2;
    wanted = argv[1];
    EnumWindows(top, 0);
    HWND window = found;
    if (!window)
        return 1;
    out = _wfopen(argv[2], L"wb");
    if (!out)
        return 2;
    put(window);
    EnumChildWindows(window, child, 0);
    fclose(out);
    return 0;
}
