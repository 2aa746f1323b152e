/*
 * Shows the analysis's messages and errors as modal boxes on top of the record that RecordingHost
 * keeps. Each text is recorded first, so it is kept even with boxes off; then sync_ runs, if set,
 * and the box opens.
 */
#include "gui/common/QtHost.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

namespace sondeur::gui {

void QtHost::Attach(QWidget* parent, std::function<void()> sync) {
    parent_ = parent;
    sync_ = std::move(sync);
}

namespace {
void ShowBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text) {
    QMessageBox box(icon, QCoreApplication::applicationName(), QString::fromStdString(text), QMessageBox::Ok,
                    parent);
    box.setObjectName(icon == QMessageBox::Critical ? "ErrorReport" : "Message");
    box.setTextFormat(Qt::PlainText);
    // Blocks until the user closes the box, so the caller waits here.
    box.exec();
}
}  // namespace

void QtHost::ShowMessage(const std::string& text) {
    RecordingHost::ShowMessage(text);
    if (!boxes_) return;
    if (sync_) sync_();
    ShowBox(parent_, QMessageBox::NoIcon, text);
}

void QtHost::ShowError(const std::string& text) {
    RecordingHost::ShowError(text);
    if (!boxes_) return;
    if (sync_) sync_();
    ShowBox(parent_, QMessageBox::Critical, text);
}

}  // namespace sondeur::gui
