#include "gui/window/Pane.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <memory>
#include <vector>

namespace sondeur::gui {

namespace {
// Block states, as bits: a paragraph that goes on the line of the one before
// it; a paragraph whose no-break spaces are the pane's own.
constexpr int kContinuation = 1;
constexpr int kOwnNoBreak = 2;

constexpr const char* kNoBreak = "\xC2\xA0";

// French quotation marks keep their words: « éè » never wraps between the
// mark and the word. Shown with no-break spaces, copied with the blanks the
// file holds; a line that holds no-break spaces of its own is left as it is.
bool KeepQuotesWithWords(std::string& line) {
    if (line.find(kNoBreak) != std::string::npos) return false;
    bool changed = false;
    for (const auto& [from, to] : {std::pair{"\xC2\xAB ", "\xC2\xAB\xC2\xA0"}, std::pair{" \xC2\xBB", "\xC2\xA0\xC2\xBB"}})
        for (size_t at = 0; (at = line.find(from, at)) != std::string::npos; at += 4) {
            line.replace(at, 3, to);
            changed = true;
        }
    return changed;
}
}  // namespace

Pane::Pane(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // Selectable by mouse and keyboard, so that a user can copy.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);  // Tab goes on to the next pane
    // Long lines wrap, so only the height can overflow.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUndoRedoEnabled(false);  // a dump may hold a whole file: no undo copy of it
    setAcceptDrops(false);      // dropped files go to the window
}

void Pane::SetLines(const TMemo& memo) {
    std::string text;
    std::vector<int> continued, ownNoBreak;  // paragraph numbers
    size_t total = 0;
    for (const auto& line : memo.Lines()) total += line.size() + 1;
    text.reserve(total + total / kParagraphBytes);
    int paragraph = 0;
    bool first = true;
    std::string quoted;
    for (const std::string& given : memo.Lines()) {
        if (!first) text.push_back('\n');
        first = false;
        bool own = false;
        if (given.find("\xC2\xAB ") != std::string::npos || given.find(" \xC2\xBB") != std::string::npos) {
            quoted = given;
            own = KeepQuotesWithWords(quoted);
        }
        const std::string& line = own ? quoted : given;
        if (own) ownNoBreak.push_back(paragraph);
        size_t at = 0;
        while (line.size() - at > kParagraphBytes) {
            size_t cut = at + kParagraphBytes;
            // Never inside a character: back up to the start of one.
            while (cut > at + 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
            if (cut == at + 1) cut = at + kParagraphBytes;  // not UTF-8 after all
            // Between words when the last quarter holds a blank: the next
            // paragraph starts on a new line, with a word, not a blank.
            for (size_t after = cut; after > at + kParagraphBytes * 3 / 4; --after)
                if (line[after - 1] == ' ') {
                    cut = after;
                    break;
                }
            text.append(line, at, cut - at);
            text.push_back('\n');
            continued.push_back(++paragraph);
            if (own) ownNoBreak.push_back(paragraph);
            at = cut;
        }
        text.append(line, at, std::string::npos);
        ++paragraph;
    }
    setPlainText(QString::fromStdString(text));
    for (int number : continued) document()->findBlockByNumber(number).setUserState(kContinuation);
    for (int number : ownNoBreak) {
        QTextBlock block = document()->findBlockByNumber(number);
        block.setUserState(std::max(block.userState(), 0) | kOwnNoBreak);
    }
}

QString Pane::TextBetween(int from, int to) const {
    QString out;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int state = std::max(block.userState(), 0);
        if (block.position() > from && !(state & kContinuation)) out += '\n';
        const int start = std::max(from, block.position());
        const int end = std::min(to, block.position() + block.length() - 1);
        if (end <= start) continue;
        QString piece = block.text().mid(start - block.position(), end - start);
        if (state & kOwnNoBreak) piece.replace(QChar::Nbsp, u' ');
        out += piece;
    }
    return out;
}

QString Pane::Text() const { return TextBetween(0, document()->characterCount()); }

void Pane::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    if (!contextActions_.isEmpty()) {
        menu->addSeparator();
        menu->addActions(contextActions_);
    }
    menu->exec(event->globalPos());
}

QMimeData* Pane::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(TextBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

}  // namespace sondeur::gui
