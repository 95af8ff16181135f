#pragma once
// Printing a page of the results windows: a preview on the printer when the computer has one,
// otherwise a PDF file the race officer can print elsewhere. The page is HTML (a title and a
// table); the preview goes through the dialog service, so an unattended run never waits on it.
#include <QString>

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

// The shown columns and rows of a grid as a page: the title above, date and time below.
QString StringGridHtml(const platform::TStringGrid& grid, const QString& title, const QString& subtitle = {});

} // namespace results
