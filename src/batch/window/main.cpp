// kelvora-davka-okno: the batch window, and the report for the command line.
#include "batch/engine/inputerror.h"
#include "batch/window/batchwindow.h"
#include "batch/window/report.h"
#include "batch/window/reportsource.h"
#include "files/interrupt.h"
#include "files/processend.h"
#include "toolkit/application.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>

using namespace kel::batch;

namespace {

// Writes the report of a table without showing a window; the command line
// hands a .pdf output here, since it links no GUI itself, with the options
// it read the table under:
//   --zprava VSTUP VÝSTUP.pdf [--nazev NÁZEV] [--zpracovatel TEXT] [--autor JMÉNO]
//            [--datum TEXT] [--vychozi SCÉNÁŘ] [--bez-obci]
//            [--desetinna-carka|--desetinna-tecka] [--kodovani utf-8|windows-1250]
int writeReport(const QStringList &args)
{
    const auto refuse = [](const QString &text) {
        const QByteArray bytes = (QStringLiteral("kelvora-davka: ") + text + u'\n').toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        return 2;
    };
    if (args.size() < 3)
        return refuse(QStringLiteral("za --zprava patří vstupní tabulka a soubor zprávy."));
    const QString input = args[1], output = args[2];
    QString title = QFileInfo(input).completeBaseName();
    QString office, author, studyDate, baseline = defaultScenario;
    bool municipalityPages = true;
    std::optional<Convention> convention;
    std::optional<CsvEncoding> encoding;
    for (qsizetype i = 3; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"--nazev" && i + 1 < args.size())
            title = args[++i];
        else if (a == u"--zpracovatel" && i + 1 < args.size())
            office = args[++i];
        else if (a == u"--autor" && i + 1 < args.size())
            author = args[++i];
        else if (a == u"--datum" && i + 1 < args.size())
            studyDate = args[++i];
        else if (a == u"--vychozi" && i + 1 < args.size())
            baseline = args[++i];
        else if (a == u"--bez-obci")
            municipalityPages = false;
        else if (a == u"--desetinna-carka")
            convention = Convention::DecimalComma;
        else if (a == u"--desetinna-tecka")
            convention = Convention::DecimalPoint;
        else if (a == u"--kodovani" && i + 1 < args.size())
            encoding = args[++i].toLower() == u"windows-1250" ? CsvEncoding::Windows1250 : CsvEncoding::Utf8;
        else
            return refuse(QStringLiteral("neznámá volba zprávy „%1“.").arg(a));
    }
    try {
        // Read for the report alone, its rows in a temporary file: a table
        // of any length draws in the same memory.
        const std::unique_ptr<ReportSource> source = fileReportSource(input, convention, encoding, baseline);
        ReportInput report{nullptr, title, QDateTime::currentDateTime(), office, author, studyDate, baseline,
                           municipalityPages};
        report.source = source.get();
        saveReportPdf(output, report);
        return source->rowsWithErrors() > 0 ? 1 : 0;
    } catch (const InputError &e) {
        return refuse(e.message());
    }
}

int run(int argc, char **argv)
{
    QApplication app(argc, argv);
    kel::removeTemporariesOnInterrupt();
    QApplication::setApplicationName(batchWindowTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral("cz.kelvora.Davka"));
    // The window speaks Czech, and so do Qt's own texts in it.
    kel::TApplication::loadQtTranslation(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const QStringList args = QApplication::arguments().mid(1);
    if (!args.isEmpty() && args[0] == u"--zprava")
        return writeReport(args);

    BatchWindow window;
    window.setWindowIcon(QIcon::fromTheme(QStringLiteral("cz.kelvora.Davka")));
    window.show();
    if (!args.isEmpty() && !args[0].startsWith(u'-'))
        window.openTable(args[0]);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    return kel::endProcess(run(argc, argv));
}
