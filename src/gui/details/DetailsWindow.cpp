#include "gui/details/DetailsWindow.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/common/WindowGeometry.h"
#include "gui/details/DetailsTree.h"
#include "stream/StreamFacts.h"

namespace sondeur::gui {

namespace {
constexpr const char* kGeometryKey = "details/geometrie";
constexpr const char* kOpenKey = "details/ouverte";
constexpr int kWidth = 460, kHeight = 560;
// Narrower or lower than this, the tree is no longer worth reading beside the
// main window: it goes elsewhere.
constexpr int kMinWidth = 280, kMinHeight = 240;

// The node that an item shows, whose text is copied whole, and its key.
constexpr int kNodeRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;
// A value longer than this (lyrics, a long comment) is cut in the tree and
// whole in its tooltip and in what is copied.
constexpr qsizetype kShownLimit = 500;

QString OneLine(const QString& value) {
    QString line = value;
    line.replace("\r\n", " ↵ ").replace('\n', " ↵ ").replace('\r', " ↵ ");
    if (line.size() > kShownLimit) line = line.left(kShownLimit) + "…";
    return line;
}

// Rows a little higher than the font: the accents of capitals ("Étiquettes")
// otherwise touch the row above.
class RoomyRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 4);
    }
};

QString WindowTitleOf(const QString& name) { return name.isEmpty() ? QString("Détails") : "Détails — " + name; }
}  // namespace

// A tool window, like the picture's: kept above the main window.
DetailsWindow::DetailsWindow(QWidget* owner, QSettings& settings)
    : QWidget(owner, Qt::Tool), owner_(owner), settings_(settings), tree_(new QTreeWidget(this)) {
    setObjectName("Details");
    setWindowTitle(WindowTitleOf({}));
    // Closing the main window ends the program, whatever this one shows.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(kWidth, kHeight);

    tree_->setObjectName("DetailsTree");
    tree_->setColumnCount(2);
    tree_->setHeaderLabels({"Élément", "Valeur"});
    tree_->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    tree_->header()->setStretchLastSection(true);
    tree_->setColumnWidth(0, 210);
    tree_->setUniformRowHeights(true);
    tree_->setItemDelegate(new RoomyRows(tree_));
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);

    BuildActions();
    expanded_ = {"messages", "summary", "problems"};

    kept_ = new KeptGeometry(*this, settings_, kGeometryKey);
    placed_ = kept_->Restore();
    owner_->installEventFilter(this);
}

void DetailsWindow::BuildActions() {
    auto* copy = new QAction("&Copier", this);
    copy->setObjectName("CopierNoeud");
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WindowShortcut);
    connect(copy, &QAction::triggered, this, &DetailsWindow::CopyNode);
    addAction(copy);
    auto* branch = new QAction("Copier la &branche", this);
    branch->setObjectName("CopierBranche");
    connect(branch, &QAction::triggered, this, &DetailsWindow::CopyBranch);
    addAction(branch);
    auto* away = new QAction("Masquer", this);
    away->setObjectName("MasquerDetails");
    away->setShortcut(QKeySequence(Qt::Key_Escape));
    away->setShortcutContext(Qt::WindowShortcut);
    connect(away, &QAction::triggered, this, [this] {
        hide();
        owner_->activateWindow();
    });
    addAction(away);
    auto* expandAll = new QAction("Tout &déplier", this);
    connect(expandAll, &QAction::triggered, tree_, &QTreeWidget::expandAll);
    auto* collapseAll = new QAction("Tout &replier", this);
    connect(collapseAll, &QAction::triggered, tree_, &QTreeWidget::collapseAll);

    connect(tree_, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& at) {
        QTreeWidgetItem* item = tree_->itemAt(at);
        if (item) tree_->setCurrentItem(item);
        copy->setEnabled(item != nullptr);
        branch->setEnabled(item != nullptr);
        QMenu menu(this);
        menu.addAction(copy);
        menu.addAction(branch);
        menu.addSeparator();
        menu.addAction(expandAll);
        menu.addAction(collapseAll);
        menu.exec(tree_->viewport()->mapToGlobal(at));
        copy->setEnabled(true);
        branch->setEnabled(true);
    });
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        Populate(item);
        expanded_.insert(item->data(0, kKeyRole).toString().toStdString());
    });
    connect(tree_, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { expanded_.erase(item->data(0, kKeyRole).toString().toStdString()); });
}

bool DetailsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_) {
        if (event->type() == QEvent::Show) {
            ownerClosing_ = false;
            if (settings_.value(kOpenKey, false).toBool() && !isVisible()) {
                // Open again as it was left, behind the main window, which keeps the focus.
                setAttribute(Qt::WA_ShowWithoutActivating, true);
                ShowPlaced();
                setAttribute(Qt::WA_ShowWithoutActivating, false);
            }
        } else if (event->type() == QEvent::Close) {
            Remember(isVisible());
            ownerClosing_ = true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DetailsWindow::Remember(bool open) {
    settings_.setValue(kOpenKey, open);
    kept_->Store(owner_->frameGeometry());  // only a place the user gave it
}

void DetailsWindow::ShowFacts(const FileFacts& facts, const QString& name, const QStringList& messages) {
    facts_ = facts;
    messages_ = messages;
    name_ = name;
    setWindowTitle(WindowTitleOf(name_));
    dirty_ = true;
    if (isVisible()) Rebuild();
}

void DetailsWindow::AddStream(const std::optional<StreamSummary>& stream) {
    AddStreamFacts(facts_, stream);
    dirty_ = true;
    if (isVisible()) Rebuild();
}

void DetailsWindow::ShowPlaced() {
    // Placed before it is mapped: a window manager reads a move of a mapped
    // window as that of its inside, whose frame Qt does not know yet. The
    // place the user chose stays, unless it now lies over the main window
    // where it did not.
    const bool over = FrameOf(*this).intersects(owner_->frameGeometry());
    if (!kept_->ChangedByUser() && (!placed_ || (over && !kept_->KeptOverOwner()))) {
        PlaceBesideOwner();
        kept_->Adopt();
    }
    placed_ = true;
    KeepAbove(*this, *owner_);
    show();
}

void DetailsWindow::Open() {
    ShowPlaced();
    raise();
    activateWindow();
    tree_->setFocus();
}

void DetailsWindow::showEvent(QShowEvent* event) {
    placed_ = true;
    if (dirty_) Rebuild();
    QWidget::showEvent(event);
}

void DetailsWindow::hideEvent(QHideEvent* event) {
    // Hidden by the user: closed the next time too. Hidden with the main
    // window: as the main window's closing found it.
    if (!ownerClosing_ && !event->spontaneous()) Remember(false);
    QWidget::hideEvent(event);
}

void DetailsWindow::PlaceBesideOwner() {
    QScreen* screen = owner_->screen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QRect main = owner_->frameGeometry();
    // Its frame is not known before it is shown: the main window's, drawn by
    // the same window manager, stands in for it.
    const QSize frame = main.size() - owner_->geometry().size();
    const int right = room.right() - main.right() - frame.width();
    const int left = main.left() - room.left() - frame.width();
    const int below = room.bottom() - main.bottom() - frame.height();
    int height = std::min(std::max(kHeight, main.height()), room.height() - frame.height());
    const int top = std::clamp(main.top(), room.top(), std::max(room.top(), room.bottom() + 1 - height - frame.height()));
    // On the right of the main window, else on its left (where the picture
    // window opens), narrower if it must, else under it, else at the right
    // edge of the screen, over the main window since there is no room.
    if (right >= kWidth || (right >= kMinWidth && right >= left)) {
        resize(std::min(kWidth, right), height);
        move(main.right() + 1, top);
    } else if (left >= kMinWidth) {
        const int width = std::min(kWidth, left);
        resize(width, height);
        move(main.left() - width - frame.width(), top);
    } else if (below >= kMinHeight) {
        const int width = std::min(kWidth, room.width() - frame.width());
        height = std::min(height, below);
        resize(width, height);
        move(std::clamp(main.left(), room.left(), room.right() + 1 - width - frame.width()), main.bottom() + 1);
    } else {
        // No room beside it: over the main window's bottom right corner, where
        // the pane of the audio header leaves empty lines, smaller.
        const QRect r = InCorner(main, QSize(kWidth, height) + frame, QSize(kMinWidth, kMinHeight) + frame,
                                 Qt::BottomRightCorner, room);
        resize(r.size() - frame);
        move(r.topLeft());
    }
}

QTreeWidgetItem* DetailsWindow::AddNode(QTreeWidgetItem* parent, const DetailsNode& node) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    const QString value = QString::fromStdString(node.value);
    item->setText(0, QString::fromStdString(node.label));
    item->setText(1, OneLine(value));
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    item->setData(0, kKeyRole, QString::fromStdString(node.key));
    item->setToolTip(0, QString::fromStdString(node.key));
    if (item->text(1) != value) item->setToolTip(1, value);
    // Its children are made when it is first opened: a file of ten thousand
    // chapters would otherwise hold the window for a second.
    if (!node.children.empty()) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void DetailsWindow::Populate(QTreeWidgetItem* item) {
    const DetailsNode* node = NodeOf(item);
    if (!node || item->childCount() > 0) return;
    for (const DetailsNode& child : node->children) AddNode(item, child);
}

void DetailsWindow::Reopen(QTreeWidgetItem* item, const std::set<std::string>& expanded) {
    if (!expanded.count(item->data(0, kKeyRole).toString().toStdString())) return;
    item->setExpanded(true);  // which populates it
    for (int i = 0; i < item->childCount(); ++i) Reopen(item->child(i), expanded);
}

void DetailsWindow::Rebuild() {
    dirty_ = false;
    const std::set<std::string> expanded = expanded_;  // the signals of the rebuild leave it as it was
    const QString current = tree_->currentItem() ? tree_->currentItem()->data(0, kKeyRole).toString() : QString();
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    nodes_ = DetailsTreeOf(facts_);
    if (!messages_.isEmpty()) {
        // What a box would have said, first: the status line shows only its start.
        DetailsNode said{"Messages", std::to_string(messages_.size()), "messages", {}};
        for (qsizetype i = 0; i < messages_.size(); ++i)
            said.children.push_back({std::to_string(i + 1), messages_[i].toStdString(), "messages[" + std::to_string(i) + "]", {}});
        nodes_.insert(nodes_.begin(), std::move(said));
    }
    for (const DetailsNode& node : nodes_) AddNode(nullptr, node);
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) Reopen(tree_->topLevelItem(i), expanded);
    expanded_ = expanded;
    if (!current.isEmpty())
        for (QTreeWidgetItemIterator it(tree_); *it; ++it)
            if ((*it)->data(0, kKeyRole).toString() == current) {
                tree_->setCurrentItem(*it);
                break;
            }
    tree_->setUpdatesEnabled(true);
}

const DetailsNode* DetailsWindow::NodeOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<const DetailsNode*>(item->data(0, kNodeRole).value<quintptr>()) : nullptr;
}

QString DetailsWindow::NodeText(const QTreeWidgetItem* item) const {
    const DetailsNode* node = NodeOf(item);
    return node ? QString::fromStdString(NodeLine(*node)) : QString();
}

QString DetailsWindow::BranchText(const QTreeWidgetItem* item) const {
    const DetailsNode* node = NodeOf(item);
    return node ? QString::fromStdString(gui::BranchText(*node)) : QString();
}

void DetailsWindow::CopyNode() {
    if (const QTreeWidgetItem* item = tree_->currentItem()) QGuiApplication::clipboard()->setText(NodeText(item));
}

void DetailsWindow::CopyBranch() {
    if (const QTreeWidgetItem* item = tree_->currentItem()) QGuiApplication::clipboard()->setText(BranchText(item));
}

}  // namespace sondeur::gui
