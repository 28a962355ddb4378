#include "batch/engine/inputerror.h"
#include "batch/engine/reasons.h"
#include "batch/io/output.h"
#include "common/failure.h"
#include "files/filereplace.h"

#include <QFileDevice>

namespace kel::batch {

PendingOutput::PendingOutput(QString path) : path_(std::move(path)), save_(std::make_unique<kel::PendingSave>()) {}

PendingOutput::~PendingOutput() = default;

void PendingOutput::prepare(const std::function<bool(QIODevice &out)> &write)
{
    try {
        // A writer that gives up has met a fault of its own source, not a
        // choice of the user's: the save is a failure then.
        if (!save_->prepare(path_, write))
            throw Failure(QStringLiteral("Stream write error"));
    } catch (const Failure &f) {
        throw InputError(czechFileFailure(path_, f.text()));
    }
}

void PendingOutput::commit()
{
    try {
        save_->commit();
    } catch (const Failure &f) {
        throw InputError(czechFileFailure(path_, f.text()));
    }
}

bool copyInto(QIODevice &from, QIODevice &out)
{
    if (!from.seek(0))
        return false;
    QByteArray piece(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 n = from.read(piece.data(), piece.size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (out.write(piece.constData(), n) != n)
            return false;
    }
}

} // namespace kel::batch
