// A read-only text pane, Memo1..Memo3: wraps, shows a vertical scroll bar
// only when its text does not fit, and lets the user select and copy. A line
// of the model is one line of the pane.
#pragma once
#include <QPlainTextEdit>

#include "form/Unit1.h"

namespace sondeur::gui {

class Pane : public QPlainTextEdit {
    Q_OBJECT
public:
    // Qt lays out a whole paragraph whenever any of it shows, which takes
    // seconds for a line of megabytes (a dump of a file without line
    // breaks). Lines longer than this many bytes are therefore shown as
    // several paragraphs, which copying joins again.
    static constexpr size_t kParagraphBytes = 4096;

    explicit Pane(QWidget* parent);

    // Replaces the whole text in one call.
    void SetLines(const TMemo& memo);
    // The model's lines as the pane holds them, joined by "\n".
    QString Text() const;
    // Added under the standard entries of the context menu.
    void SetContextActions(QList<QAction*> actions) { contextActions_ = std::move(actions); }

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString TextBetween(int from, int to) const;

    QList<QAction*> contextActions_;
};

}  // namespace sondeur::gui
