// Ctrl+F: a search bar under the panes. Every match of the three panes is
// highlighted, the current one brought into view; Entrée (or F3) goes to the
// next, Maj+Entrée (Maj+F3) to the previous, Échap closes the bar.
#pragma once
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include <QTextCursor>

class QLabel;
class QLineEdit;

namespace sondeur::gui {

class Pane;

class PaneSearch : public QWidget {
    Q_OBJECT
public:
    // Most highlighted in one pane: a dump may hold millions of lines.
    static constexpr int kMaxPerPane = 5000;

    PaneSearch(std::array<Pane*, 3> panes, QWidget* parent);

    void Open();
    void Close();
    void Next() { Go(+1); }
    void Previous() { Go(-1); }
    // The matches found, and which is the current one (from 0; -1: none).
    int Count() const { return static_cast<int>(matches_.size()); }
    int Current() const { return current_; }
    // The panes' text changed: the matches are found again.
    void Refresh();
    QLineEdit* Field() const { return field_; }

signals:
    void VisibilityChanged(bool visible);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Match {
        int pane;
        QTextCursor cursor;
    };
    void Find();
    void Go(int direction);
    void Highlight();

    std::array<Pane*, 3> panes_;
    QLineEdit* field_;
    QLabel* count_;
    std::vector<Match> matches_;
    int current_ = -1;
    std::optional<Match> selected_;  // the match last selected in its pane
};

}  // namespace sondeur::gui
