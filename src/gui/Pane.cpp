#include "gui/Pane.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <memory>
#include <vector>

namespace sondeur::gui {

namespace {
// Marks a paragraph that goes on the line of the one before it.
constexpr int kContinuation = 1;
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
    std::vector<int> continued;  // paragraph numbers
    size_t total = 0;
    for (const auto& line : memo.Lines()) total += line.size() + 1;
    text.reserve(total + total / kParagraphBytes);
    int paragraph = 0;
    bool first = true;
    for (const std::string& line : memo.Lines()) {
        if (!first) text.push_back('\n');
        first = false;
        size_t at = 0;
        while (line.size() - at > kParagraphBytes) {
            size_t cut = at + kParagraphBytes;
            // Never inside a character: back up to the start of one.
            while (cut > at + 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
            if (cut == at + 1) cut = at + kParagraphBytes;  // not UTF-8 after all
            text.append(line, at, cut - at);
            text.push_back('\n');
            continued.push_back(++paragraph);
            at = cut;
        }
        text.append(line, at, std::string::npos);
        ++paragraph;
    }
    setPlainText(QString::fromStdString(text));
    for (int number : continued) document()->findBlockByNumber(number).setUserState(kContinuation);
}

QString Pane::TextBetween(int from, int to) const {
    QString out;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from && block.userState() != kContinuation) out += '\n';
        const int start = std::max(from, block.position());
        const int end = std::min(to, block.position() + block.length() - 1);
        if (end > start) out += block.text().mid(start - block.position(), end - start);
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
