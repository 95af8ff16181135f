#include "results/printpage.h"

#include "platform/os/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stringgrid.h"
#include "shared/log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace results {

namespace {

void printTo(QPrinter& printer, const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    doc.setPageSize(printer.pageRect(QPrinter::Point).size());
    doc.print(&printer);
}

} // namespace

QString StringGridHtml(const platform::TStringGrid& grid, const QString& title, const QString& subtitle)
{
    QList<int> cols;
    for (int c = 0; c < grid.ColCount(); ++c)
        if (!grid.IsHiddenColumn(c) && grid.columnWidth(c) > 1)
            cols << c;
    const QDateTime at = platform::Now();
    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<p align=\"center\" style=\"font-size:14pt; font-weight:bold\">") + title.toHtmlEscaped()
            + QStringLiteral("</p>");
    if (!subtitle.isEmpty())
        html += QStringLiteral("<p align=\"center\" style=\"font-size:11pt\">") + subtitle.toHtmlEscaped() + QStringLiteral("</p>");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>");
    for (int c : cols)
        html += QStringLiteral("<th style=\"font-size:12pt\">") + grid.Cells(c, 0).toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.IsHiddenRow(r))
            continue;
        html += QStringLiteral("<tr>");
        for (int c : cols)
            html += QStringLiteral("<td style=\"font-size:11pt\">") + grid.Cells(c, r).toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    html += QStringLiteral("<table width=\"100%\" style=\"font-size:10pt\"><tr><td align=\"left\">")
            + at.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("</td><td align=\"right\">")
            + at.time().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("</td></tr></table>");
    html += QStringLiteral("</body></html>");
    return html;
}

QString PrintPage(QWidget* parent, const TPrintPage& page)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(13, 10, 13, 10), QPageLayout::Millimeter);
    printer.setDocName(page.DocName);
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        QPrintPreviewDialog preview(&printer, parent);
        preview.setWindowTitle(QStringLiteral("Printing"));
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&page](QPrinter* p) { printTo(*p, page.Html); });
        platform::dialogs().showModal(preview);
        return {};
    }
    // No printer set up: the page goes to a PDF file the race officer can print elsewhere.
    QString name = page.DocName + QLatin1Char('_') + platform::Now().toString(QStringLiteral("yyyy-MM-dd_hhmmss"));
    for (QChar& ch : name)
        if (!ch.isLetterOrNumber() && ch != QLatin1Char('-') && ch != QLatin1Char('_'))
            ch = QLatin1Char('_');
    // Two prints within one second must not overwrite each other.
    QString file = page.PdfFolder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = page.PdfFolder + QLatin1Char('/') + name + QLatin1Char('_') + QString::number(n) + QStringLiteral(".pdf");
    if (!QDir().mkpath(page.PdfFolder)) {
        platform::ShowMessage(QStringLiteral("*** No printer is set up, and ") + page.What
                              + QStringLiteral(" could NOT be saved: cannot create ") + page.PdfFolder);
        return {};
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printTo(printer, page.Html);
    if (!QFileInfo(file).exists() || QFileInfo(file).size() == 0) {
        const QString text = QStringLiteral("*** No printer is set up, and ") + page.What + QStringLiteral(" could NOT be saved to ") + file;
        LogMsg(text, 0);
        platform::ShowMessage(text);
        return {};
    }
    LogMsg(page.LogWhat + QStringLiteral(" printed to ") + file, 2);
    platform::ShowMessage(QStringLiteral("No printer is set up: ") + page.What + QStringLiteral(" were saved as ") + file);
    return file;
}

} // namespace results
