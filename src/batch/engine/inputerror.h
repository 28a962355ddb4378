#pragma once

#include <QString>
#include <exception>

namespace kel::batch {

// A table that cannot be read, or an output that cannot be written: the
// batch stops with this message, which names the file and the place.
class InputError : public std::exception {
public:
    explicit InputError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString &message() const noexcept { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

} // namespace kel::batch
