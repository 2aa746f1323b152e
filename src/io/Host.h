// What only a front end can do for the analysis: modal messages, the default
// error report, and the user's date and time forms.
#pragma once
#include <string>

namespace sondeur {

struct CivilDate {
    int Year = 1899, Month = 12, Day = 30;
};
struct CivilTime {
    int Hour = 0, Minute = 0, Second = 0;
};

class Host {
public:
    virtual ~Host() = default;
    // A modal message box holding the text alone; returns once dismissed.
    virtual void ShowMessage(const std::string& text) = 0;
    // The default report of a failure that escaped an analysis.
    virtual void ShowError(const std::string& text) = 0;
    // The user's short date form (25/12/2006 under French settings).
    virtual std::string ShortDate(const CivilDate& d) const;
    // The user's long time form (14:03:27 under French settings).
    virtual std::string LongTime(const CivilTime& t) const;
};

}  // namespace sondeur
