/*
 * Lets the base Host render dates and times in the user's forms, or writes fixed French ones that
 * no locale changes.
 */
#include "io/RecordingHost.h"

#include <cstdio>

namespace sondeur {

std::string RecordingHost::ShortDate(const CivilDate& d) const {
    if (forms_ == DateForms::User) return Host::ShortDate(d);
    char buf[32];
    // Zero-padded: 5 March 2007 gives 05/03/2007.
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.Day, d.Month, d.Year);
    return buf;
}

std::string RecordingHost::LongTime(const CivilTime& t) const {
    if (forms_ == DateForms::User) return Host::LongTime(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
    return buf;
}

}  // namespace sondeur
