// A host with no window: it keeps what a window would have shown in message
// boxes and error reports, for the report command, the tests, fuzzing and
// the benchmarks.
#pragma once
#include <string>
#include <vector>

#include "io/Host.h"

namespace sondeur {

// The user's forms, from the locale as the window would show them, or the
// forms of French regional settings whatever the locale (for tests).
enum class DateForms { User, French };

class RecordingHost : public Host {
public:
    explicit RecordingHost(DateForms forms = DateForms::User) : forms_(forms) {}
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    std::string ShortDate(const CivilDate& d) const override;
    std::string LongTime(const CivilTime& t) const override;
    void Reset() {
        messages.clear();
        errors.clear();
    }

private:
    DateForms forms_;
};

}  // namespace sondeur
