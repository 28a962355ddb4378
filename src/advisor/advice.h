#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace kel {

// What the advisor recommends for one kind of bio-waste: the captions of the
// four labels, word for word.
struct Advice {
    QString interval;
    QString velikost;
    QString umisteni;
    QString odvoz;
};

// The kinds of bio-waste, in list order; adviceTable() has one row per kind
// at the same index.
const QStringList &wasteKinds();
const std::array<Advice, 5> &adviceTable();

} // namespace kel
