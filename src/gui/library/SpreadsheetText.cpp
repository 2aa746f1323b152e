/*
 * Guards table text against being run as formulas when it is pasted or opened in a spreadsheet.
 * SpreadsheetCell decides for one cell; SpreadsheetCsv applies it to a finished CSV text by taking
 * each cell out of its quotes and writing it back, and SpreadsheetRow applies it to a row for the
 * clipboard.
 */
#include "gui/library/SpreadsheetText.h"

#include <cctype>

#include "report/Csv.h"

namespace sondeur::gui {

namespace {

// "-6.5", "+3", "1e-05": what a spreadsheet reads as a number, not a formula.
bool IsPlainNumber(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    // At least one digit is needed on either side of the point: "-.5" and "+3." pass, "-" and "-."
    // do not.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        size_t exponent = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    // The number must fill the whole cell: "-1+2" stops at its second sign, and so counts as a
    // formula.
    return i == s.size();
}

bool StartsLikeAFormula(std::string_view s) {
    if (s.empty()) return false;
    if (s.substr(0, 3) == "\xE2\x88\x92") return true;  // U+2212, the minus sign
    switch (s.front()) {
        case '=': case '@': case '\t': case '\r': return true;
        case '+': case '-': return !IsPlainNumber(s);
        default: return false;
    }
}

}  // namespace

std::string SpreadsheetCell(std::string_view cell) {
    if (!StartsLikeAFormula(cell)) return std::string(cell);
    return "'" + std::string(cell);
}

// The test needs the bare text: a quoted cell begins with a quote, which would hide the "=" behind
// it.
std::string SpreadsheetCsv(std::string_view csv) {
    std::string out;
    out.reserve(csv.size());
    size_t i = 0;
    std::string cell;
    while (i < csv.size()) {
        cell.clear();
        if (csv[i] == '"') {
            for (++i; i < csv.size(); ++i) {
                if (csv[i] != '"') {
                    cell.push_back(csv[i]);
                } else if (i + 1 < csv.size() && csv[i + 1] == '"') {
                    // Two quotes inside a quoted cell stand for one; a single quote closes it.
                    cell.push_back('"');
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            while (i < csv.size() && csv[i] != ',' && csv[i] != '\r' && csv[i] != '\n') cell.push_back(csv[i++]);
        }
        AppendCsvField(out, SpreadsheetCell(cell));
        // What ends the cell: a comma, the end of the row, or of the text.
        if (i < csv.size() && csv[i] == ',') {
            out.push_back(',');
            ++i;
        } else {
            while (i < csv.size() && (csv[i] == '\r' || csv[i] == '\n')) out.push_back(csv[i++]);
        }
    }
    return out;
}

QString SpreadsheetRow(const QStringList& cells) {
    QStringList guarded;
    for (const QString& cell : cells) {
        QString text = QString::fromStdString(SpreadsheetCell(cell.toStdString()));
        // Done after the guard, so that the apostrophe falls inside the quotes, as part of the
        // cell's text.
        if (text.contains('\t') || text.contains('\n') || text.contains('\r') || text.contains('"'))
            text = '"' + text.replace('"', "\"\"") + '"';
        guarded << text;
    }
    return guarded.join('\t') + '\n';
}

}  // namespace sondeur::gui
