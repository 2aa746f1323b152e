// The library view's export and copy as a spreadsheet reads them: a cell that
// begins like a formula (=, +, -, −, @, a tab or a CR) is taken as text, by a
// leading apostrophe, so that opening the table runs nothing a tag holds; a
// number stays a number, and a line break stays inside its cell.
// sondeur-dump --csv stays the exact data.
#pragma once
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace sondeur::gui {

// The cell with an apostrophe before it where a spreadsheet would read a formula.
std::string SpreadsheetCell(std::string_view cell);

// CSV (RFC 4180, as the report writes it) with every cell so guarded.
std::string SpreadsheetCsv(std::string_view csv);

// One row of tab-separated cells for the clipboard: guarded, and quoted
// where a cell holds a tab, a line break or a double quote.
QString SpreadsheetRow(const QStringList& cells);

}  // namespace sondeur::gui
