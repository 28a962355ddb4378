#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace kel {

// The results file's code page. The table comes from the code page itself,
// so the log can show exactly what the file will hold.
bool fitsWindows1250(char32_t codePoint);

// Replaces every character the code page cannot hold by "?" (one "?" per
// character, a surrogate pair included).
QString keepWindows1250(const QString &text);

// Encodes text that keepWindows1250 has passed; anything else becomes "?".
QByteArray toWindows1250(const QString &text);
// The same into out, which has room for two bytes per unit of text, with
// each Unicode paragraph or line separator (the line breaks of a text
// document's own text) written as CR LF; returns the end of what it wrote.
char *toWindows1250Lines(QStringView text, char *out);

// Decodes Windows-1250 by the same table; *badOffset gets the first byte
// the code page leaves undefined, and the result is empty then.
std::optional<QString> fromWindows1250(QByteArrayView bytes, qsizetype *badOffset = nullptr);

} // namespace kel
