// "Détails": the facts of the file shown, as a French tree, in a window of
// its own beside the picture window. Every node can be copied, alone or with
// its branch. Built only while it is shown, so that a hidden window costs the
// opening of a file nothing but a copy of its facts.
#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gui/details/DetailsTree.h"

#include "facts/Facts.h"
#include "stream/StreamWalk.h"

class QSettings;
class QTreeWidget;
class QTreeWidgetItem;

namespace sondeur::gui {

class KeptGeometry;

class DetailsWindow : public QWidget {
    Q_OBJECT
public:
    // Remembers its place, and whether it was open, in `settings`; opens
    // again with `owner` if it was, without taking the focus from it.
    DetailsWindow(QWidget* owner, QSettings& settings);

    // The facts of the file now shown, under its name, and the messages of
    // its analysis that went to the status line rather than to boxes.
    void ShowFacts(const FileFacts& facts, const QString& name, const QStringList& messages = {});
    // The stream walk of that file has ended: its findings join the tree.
    void AddStream(const std::optional<StreamSummary>& stream);
    // Shows the window, raised and with the focus.
    void Open();

    QTreeWidget* Tree() const { return tree_; }
    const FileFacts& Facts() const { return facts_; }
    // The text of an item's node ("Titre : Foo", whole where the tree cuts
    // it), and of its branch, indented.
    QString NodeText(const QTreeWidgetItem* item) const;
    QString BranchText(const QTreeWidgetItem* item) const;

public slots:
    void CopyNode();
    void CopyBranch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Copy, hide, open and close every branch; the context menu.
    void BuildActions();
    void Rebuild();
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const DetailsNode& node);
    // The items of a node's children, the first time it opens.
    void Populate(QTreeWidgetItem* item);
    // Opens the item again if the user had it open, and so on below it.
    void Reopen(QTreeWidgetItem* item, const std::set<std::string>& expanded);
    // Beside the owner, where the screen has room, the first time.
    void PlaceBesideOwner();
    void ShowPlaced();
    void Remember(bool open);
    static const DetailsNode* NodeOf(const QTreeWidgetItem* item);

    QWidget* owner_;
    QSettings& settings_;
    KeptGeometry* kept_ = nullptr;
    QTreeWidget* tree_;
    FileFacts facts_;
    std::vector<DetailsNode> nodes_;  // what the items show; rebuilt with them
    QString name_;
    QStringList messages_;
    bool dirty_ = false;  // the tree is not yet that of facts_
    bool placed_ = false;
    bool ownerClosing_ = false;
    // The branches the user opened, by their key, kept from file to file.
    std::set<std::string> expanded_;
};

}  // namespace sondeur::gui
