#pragma once

#include "batch/engine/columns.h"
#include "batch/engine/summary.h"
#include "batch/io/tables.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace kel::batch {

class BatchTableModel;

// A problem as the window and the report say it:
// "Řádek 7, sloupec „Obyvatel“ (chyba): …".
QString problemLine(const Problem &p);

// What the report draws, read a range at a time in the order of its pages:
// the window's table as it holds it, or a table file computed for the
// report alone, which keeps its rows in a temporary file so that a table
// of any length draws in the same memory.
class ReportSource {
public:
    virtual ~ReportSource() = default;

    // The comparison against the report's baseline; its difference rows
    // are read through differences().
    virtual const Summary &summary() const = 0;
    virtual qint64 rowCount() const = 0;
    virtual qint64 rowsWithErrors() const = 0;
    virtual qint64 scenarioCount() const = 0;
    // Municipalities: codes, and names of rows without a code.
    virtual qint64 placeCount() const = 0;

    virtual qint64 differenceCount() const = 0;
    virtual void differences(qint64 first, qint64 last, const std::function<void(const DifferenceRow &)> &) const = 0;

    // The comparison's notes first, then the table's problems, as lines.
    virtual qint64 problemCount() const = 0;
    virtual void problems(qint64 first, qint64 last, const std::function<void(const QString &)> &) const = 0;

    // A row as the municipalities' pages show it.
    struct Row {
        qint64 number = 0;
        QString code, name, scenario; // the scenario as the totals name it
        std::array<std::optional<Extended>, figureCount> figures;
        QString status;
    };
    virtual void rows(qint64 first, qint64 last, const std::function<void(const Row &)> &) const = 0;
};

// The window's table, as it stands.
std::unique_ptr<ReportSource> modelReportSource(const BatchTableModel &model, const QString &baseline);

// A table file read and computed once for its report. Throws InputError as
// the run does, also when the baseline is not one of its scenarios.
std::unique_ptr<ReportSource> fileReportSource(const QString &path, std::optional<Convention> convention,
                                               std::optional<CsvEncoding> encoding, const QString &baseline);

} // namespace kel::batch
