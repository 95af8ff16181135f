#pragma once
// Printing a page of the results windows: a preview on the printer when the computer has one,
// otherwise a PDF file the race officer can print elsewhere. The page is HTML (a title and a
// table); the preview goes through the dialog service, so an unattended run never waits on it.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPrinter;
class QTextDocument;
class QWidget;
namespace platform {
class TStringGrid;
}

namespace results {

struct TPrintPage {
    QString Html;
    QString DocName;     // the printer's document name; also the PDF file's name (made safe)
    QString PdfFolder;   // where the page goes without a printer
    QString What;        // what is printed, in the messages: "the results"
    QString LogWhat;     // the same at the start of the log line: "Results"
};

// Prints the page. Returns the PDF file written ("" when previewed on a printer or when the file
// could not be written; the officer has been told either way).
QString PrintPage(QWidget* parent, const TPrintPage& page);

// The page's orientation and margins on `printer`.
void SetUpPage(QPrinter& printer);

// The page as it goes to `printer`: laid out in the printer's own units, every column as wide as
// its longest text, the table across the page; a table wider than the page is shrunk to its width
// (words are never broken inside a column).
std::unique_ptr<QTextDocument> LayOutPage(const QString& html, QPrinter& printer);

// A table on a page: the title (and a second line) above, the date and time below.
struct TPrintTable {
    QString Title;
    QString Subtitle;
    QStringList Headers;
    std::vector<QStringList> Rows;
};
QString TablePageHtml(const TPrintTable& table);

// The shown columns and rows of a grid as a page.
QString StringGridHtml(const platform::TStringGrid& grid, const QString& title, const QString& subtitle = {});

} // namespace results
