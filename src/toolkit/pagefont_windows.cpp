#include "toolkit/pagefont.h"

#include <QRawFont>
#include <QtEndian>

namespace kel {

namespace {

// The unique name of a face (record 3 of its name table, in Windows'
// Unicode encoding): the name by which the system's font engine tells the
// PDF writer which face a glyph comes from.
QString uniqueName(const QRawFont &face)
{
    const QByteArray table = face.fontTable("name");
    const auto at = [&](qsizetype offset) -> quint16 {
        return offset + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + offset) : 0;
    };
    if (table.size() < 6)
        return {};
    const quint16 count = at(2);
    const quint16 strings = at(4);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype record = 6 + 12 * qsizetype(i);
        const quint16 platform = at(record);
        const quint16 encoding = at(record + 2);
        const quint16 nameId = at(record + 6);
        const quint16 length = at(record + 8);
        const qsizetype offset = strings + at(record + 10);
        if (platform != 3 || (encoding != 1 && encoding != 0) || nameId != 3 || offset + length > table.size())
            continue;
        QString name;
        for (qsizetype c = 0; c + 1 < length; c += 2)
            name.append(QChar(at(offset + c)));
        return name;
    }
    return {};
}

// Whether the family's regular and bold weights reach the PDF as two
// faces. Some families (Liberation Sans among them) give both weights one
// unique name; the PDF writer then embeds the first face it meets for
// both, and every body line comes out bold. A bold that the system makes
// up from the regular face is that face again.
bool weightsStayApart(const QString &family)
{
    QFont regular(family);
    regular.setPixelSize(64);
    QFont bold = regular;
    bold.setBold(true);
    const QRawFont regularFace = QRawFont::fromFont(regular);
    const QRawFont boldFace = QRawFont::fromFont(bold);
    // A family the system lacks resolves to another one, which is judged
    // under its own name.
    if (!regularFace.isValid() || !boldFace.isValid() ||
        regularFace.familyName().compare(family, Qt::CaseInsensitive) != 0)
        return false;
    const QString regularName = uniqueName(regularFace);
    return !regularName.isEmpty() && regularName != uniqueName(boldFace);
}

} // namespace

QStringList pageFontFamilies()
{
    // Arial first, as on every Windows; the others where it is missing or
    // stands in for another face (Wine maps it onto Liberation Sans).
    static const QStringList families = [] {
        const QStringList candidates{QStringLiteral("Arial"), QStringLiteral("Segoe UI"), QStringLiteral("Tahoma"),
                                     QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")};
        QStringList apart;
        for (const QString &family : candidates)
            if (weightsStayApart(family))
                apart << family;
        // With none, one bold PDF is still better than none.
        if (apart.isEmpty())
            apart << QStringLiteral("Arial") << QStringLiteral("Liberation Sans");
        return apart;
    }();
    return families;
}

} // namespace kel
