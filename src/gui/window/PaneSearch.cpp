/*
 * Searches the three panes for the field's text and marks the matches with extra selections, which
 * leave the documents unchanged. Find fills matches_ pane by pane and leaves no match current; Go
 * makes one current and selects it in its pane; Highlight derives the marks and the counter from
 * matches_ and current_. The cursors in matches_ belong to the panes' documents, so Refresh must
 * follow a change of their text. Refresh does nothing while the bar is hidden, which is why Open
 * searches again.
 */
#include "gui/window/PaneSearch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QToolButton>

#include "gui/window/Pane.h"

namespace sondeur::gui {

PaneSearch::PaneSearch(std::array<Pane*, 3> panes, QWidget* parent) : QWidget(parent), panes_(panes) {
    setObjectName("Recherche");
    field_ = new QLineEdit(this);
    field_->setObjectName("TexteRecherche");
    field_->setPlaceholderText("Rechercher dans les volets");
    field_->setClearButtonEnabled(true);
    field_->installEventFilter(this);
    count_ = new QLabel(this);
    count_->setObjectName("ResultatsRecherche");
    auto button = [this](const QString& text, const QString& tip, auto slot) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(field_, 1);
    layout->addWidget(button("▲", "Précédent (Maj+Entrée, Maj+F3)", &PaneSearch::Previous));
    layout->addWidget(button("▼", "Suivant (Entrée, F3)", &PaneSearch::Next));
    layout->addWidget(count_);
    layout->addWidget(button("✕", "Fermer (Échap)", &PaneSearch::Close));
    // Each edit starts over at the first match: Find leaves current_ at -1, from which Go(+1)
    // takes index 0.
    connect(field_, &QLineEdit::textChanged, this, [this] {
        Find();
        if (!matches_.empty()) Go(+1);
    });
    hide();
}

void PaneSearch::Open() {
    // Read before show(): with the bar already open, the field only gets the focus back, and the
    // current match is kept.
    const bool was = isVisible();
    show();
    raise();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
    if (!was) {
        Find();
        Highlight();
        emit VisibilityChanged(true);
    }
}

void PaneSearch::Close() {
    if (!isVisible()) return;
    // Taken before matches_ is cleared, since current_ is an index into it.
    const int pane = current_ >= 0 ? matches_[current_].pane : 0;
    hide();
    matches_.clear();
    current_ = -1;
    Highlight();
    // The match the search selected goes with it; a selection of the user's stays.
    if (selected_) {
        Pane* selected = panes_[selected_->pane];
        QTextCursor c = selected->textCursor();
        if (c.selectionStart() == selected_->cursor.selectionStart() && c.selectionEnd() == selected_->cursor.selectionEnd()) {
            c.clearSelection();
            selected->setTextCursor(c);
        }
        selected_.reset();
    }
    // The keys go back to the pane of the current match, or the first.
    panes_[pane]->setFocus(Qt::OtherFocusReason);
    emit VisibilityChanged(false);
}

void PaneSearch::Refresh() {
    if (!isVisible()) return;
    Find();
    Highlight();
}

void PaneSearch::Find() {
    matches_.clear();
    current_ = -1;
    const QString text = field_->text();
    if (!text.isEmpty())
        for (int p = 0; p < 3; ++p) {
            QTextDocument* doc = panes_[p]->document();
            int found = 0;
            // Each search starts after the end of the last match, so matches never overlap: "aa"
            // is found twice in "aaaa". Without flags, Qt ignores case.
            for (QTextCursor c = doc->find(text, 0); !c.isNull() && found < kMaxPerPane; c = doc->find(text, c), ++found)
                matches_.push_back({p, c});
        }
    Highlight();
}

void PaneSearch::Go(int direction) {
    if (matches_.empty()) return Highlight();
    const int n = Count();
    // Wraps at both ends. With 5 matches, Previous from index 0 gives (0 - 1 + 5) % 5 = 4; adding
    // n keeps the remainder from being negative. With none current, Next takes the first and
    // Previous the last.
    current_ = current_ < 0 ? (direction > 0 ? 0 : n - 1) : (current_ + direction + n) % n;
    Pane* pane = panes_[matches_[current_].pane];
    pane->setTextCursor(matches_[current_].cursor);
    // A copy, because a later Find empties matches_ while the selection stays in the pane; Close
    // needs it to recognise that selection.
    selected_ = matches_[current_];
    pane->ensureCursorVisible();
    Highlight();
}

void PaneSearch::Highlight() {
    QTextCharFormat all, current;
    all.setBackground(QColor(255, 235, 120));
    current.setBackground(QColor(255, 150, 50));
    std::array<QList<QTextEdit::ExtraSelection>, 3> selections;
    for (int i = 0; i < Count(); ++i)
        selections[matches_[i].pane].append({matches_[i].cursor, i == current_ ? current : all});
    // Panes without a match get an empty list, which removes their old marks.
    for (int p = 0; p < 3; ++p) panes_[p]->setExtraSelections(selections[p]);
    if (field_->text().isEmpty())
        count_->clear();
    else if (matches_.empty())
        count_->setText("Aucun résultat");
    else
        count_->setText(QString("%1 sur %2").arg(current_ + 1).arg(Count()));
}

// Sees the field's keys before the field does; returning true keeps Entrée and Échap from going
// any further.
bool PaneSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Go(key->modifiers() & Qt::ShiftModifier ? -1 : +1);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace sondeur::gui
