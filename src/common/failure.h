#pragma once

#include <QString>
#include <exception>

namespace kel {

// The one kind of failure the program knows: a conversion, arithmetic or file
// failure that ends the running handler and is shown in the error box.
class Failure : public std::exception {
public:
    explicit Failure(QString text) : text_(std::move(text)), utf8_(text_.toUtf8()) {}
    const QString &text() const noexcept { return text_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QByteArray utf8_;
};

namespace failure_text {
inline const QString divisionByZero = QStringLiteral("Floating point division by zero");
inline const QString invalidOperation = QStringLiteral("Invalid floating point operation");
inline const QString overflow = QStringLiteral("Floating point overflow");
} // namespace failure_text

// The failure text as the error box shows it: with a period added when the
// code of its last character is greater than that of ".". Whatever reports
// a failure (the box, the batch) reports it in these words.
inline QString errorBoxText(const QString &failureText)
{
    if (!failureText.isEmpty() && failureText.back().unicode() > u'.')
        return failureText + u'.';
    return failureText;
}

} // namespace kel
