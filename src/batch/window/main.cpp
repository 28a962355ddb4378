// kelvora-davka-okno: the batch window, and the report for the command line.
#include "batch/engine/inputerror.h"
#include "batch/window/batchwindow.h"
#include "batch/window/report.h"
#include "toolkit/application.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>

using namespace kel::batch;

namespace {

// Writes the report of a table without showing a window; the command line
// hands a .pdf output here, since it links no GUI itself.
int writeReport(const QString &input, const QString &output)
{
    try {
        BatchTableModel model;
        model.setTable(loadTable(input));
        saveReportPdf(output, {&model, QFileInfo(input).completeBaseName(), QDateTime::currentDateTime()});
        return model.rowsWithErrors() > 0 ? 1 : 0;
    } catch (const InputError &e) {
        const QByteArray text = (QStringLiteral("kelvora-davka: ") + e.message() + u'\n').toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        return 2;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(batchWindowTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral("cz.kelvora.Davka"));
    // The window speaks Czech, and so do Qt's own texts in it.
    kel::TApplication::loadQtTranslation(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() == 3 && args[0] == u"--zprava")
        return writeReport(args[1], args[2]);

    BatchWindow window;
    window.setWindowIcon(QIcon::fromTheme(QStringLiteral("cz.kelvora.Davka")));
    window.show();
    if (!args.isEmpty() && !args[0].startsWith(u'-'))
        window.openTable(args[0]);
    return app.exec();
}
