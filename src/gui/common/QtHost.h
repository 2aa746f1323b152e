// The Host of the window: modal Qt message boxes (unless the user asked for
// the messages in the status line), shown over panes that
// already hold every line the analysis wrote before the message. It also
// keeps what it showed, for the whole report of the file.
#pragma once
#include <functional>
#include <string>

#include "io/RecordingHost.h"

class QWidget;

namespace sondeur::gui {

class QtHost : public RecordingHost {
public:
    // `parent` owns the boxes; `sync` brings the widgets up to date with the
    // model before a box appears.
    void Attach(QWidget* parent, std::function<void()> sync);

    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;
    // Off: the texts are only kept, for the window to show them in its
    // status line once the analysis is over; nothing waits for the user.
    void SetBoxes(bool boxes) { boxes_ = boxes; }
    bool Boxes() const { return boxes_; }

private:
    bool boxes_ = true;
    QWidget* parent_ = nullptr;
    std::function<void()> sync_;
};

}  // namespace sondeur::gui
