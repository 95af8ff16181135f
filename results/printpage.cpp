#include "results/printpage.h"

#include "platform/os/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stringgrid.h"
#include "shared/log.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace results {

namespace {

void printTo(QPrinter& printer, const QString& html) { LayOutPage(html, printer)->print(&printer); }

} // namespace

void SetUpPage(QPrinter& printer)
{
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(13, 10, 13, 10), QPageLayout::Millimeter);
}

std::unique_ptr<QTextDocument> LayOutPage(const QString& html, QPrinter& printer)
{
    auto doc = std::make_unique<QTextDocument>();
    // Laid out in the printer's units: measured on the screen, the text would be drawn larger
    // than it was measured, and the columns would break their words.
    doc->documentLayout()->setPaintDevice(&printer);
    doc->setDocumentMargin(0);   // the printer's page margins are the page's
    doc->setHtml(html);
    const QSizeF page(printer.width(), printer.height());
    // A table without a set width takes what its columns need with every cell on one line: on a
    // page wide enough for that, that is its width.
    doc->setPageSize(QSizeF(page.width() * 100, page.height()));
    qreal need = 0;
    for (QTextFrame* f : doc->rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f); t && t->format().width().type() == QTextLength::VariableLength)
            need = std::max(need, doc->documentLayout()->frameBoundingRect(t).width());
    // A wider table shrinks the whole page to fit (the printer scales the document's page to its own).
    doc->setPageSize(need > page.width() ? page * (need / page.width()) : page);
    return doc;
}

QString TablePageHtml(const TPrintTable& table)
{
    const QDateTime at = platform::Now();
    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<p align=\"center\" style=\"font-size:14pt; font-weight:bold\">") + table.Title.toHtmlEscaped()
            + QStringLiteral("</p>");
    if (!table.Subtitle.isEmpty())
        html += QStringLiteral("<p align=\"center\" style=\"font-size:11pt\">") + table.Subtitle.toHtmlEscaped()
                + QStringLiteral("</p>");
    // The header row is repeated on every page.
    html += QStringLiteral("<table align=\"center\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><thead><tr>");
    for (const QString& h : table.Headers)
        html += QStringLiteral("<th style=\"font-size:12pt\">") + h.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr></thead>");
    for (const QStringList& row : table.Rows) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : row)
            html += QStringLiteral("<td style=\"font-size:10pt\">") + cell.toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    html += QStringLiteral("<table width=\"100%\" style=\"font-size:10pt\"><tr><td align=\"left\">")
            + at.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("</td><td align=\"right\">")
            + at.time().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("</td></tr></table>");
    html += QStringLiteral("</body></html>");
    return html;
}

QString StringGridHtml(const platform::TStringGrid& grid, const QString& title, const QString& subtitle)
{
    QList<int> cols;
    for (int c = 0; c < grid.ColCount(); ++c)
        if (!grid.IsHiddenColumn(c) && grid.columnWidth(c) > 1)
            cols << c;
    TPrintTable table{title, subtitle, {}, {}};
    for (int c : cols)
        table.Headers << grid.Cells(c, 0);
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.IsHiddenRow(r))
            continue;
        QStringList row;
        for (int c : cols)
            row << grid.Cells(c, r);
        table.Rows.push_back(row);
    }
    return TablePageHtml(table);
}

QString PrintPage(QWidget* parent, const TPrintPage& page)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpPage(printer);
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
