#include "batch/engine/inputerror.h"
#include "batch/io/reasons.h"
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

bool copyInto(QFileDevice &from, QIODevice &out)
{
    if (!from.seek(0))
        return false;
    while (true) {
        const QByteArray piece = from.read(1 << 20);
        if (from.error() != QFileDevice::NoError)
            return false;
        if (piece.isEmpty())
            return true;
        if (out.write(piece) != piece.size())
            return false;
    }
}

} // namespace kel::batch
