#include "io/Host.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <locale.h>

#include <string>

namespace sondeur {

namespace {
// The user's time locale and the strftime forms of its short date and long
// time; made once and never freed, so that threads can share it.
struct TimeForms {
    locale_t locale;
    const char* date;
    const char* time;
};

// The forms of French regional settings, for a machine on which the user's
// French locale was never generated: the dates stay French rather than
// falling back to the C library's own forms.
TimeForms FrenchWithoutLocale(const std::string& name) {
    locale_t c = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    if (name.rfind("fr_CA", 0) == 0) return {c, "%Y-%m-%d", "%H:%M:%S"};
    return {c, "%d/%m/%Y", "%H:%M:%S"};
}

const TimeForms& UserTimeForms() {
    static const TimeForms forms = [] {
        std::string name;
        // LC_ALL, then LC_TIME, then LANG, as the C library resolves them.
        for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
            const char* v = std::getenv(var);
            if (v && *v) {
                name = v;
                break;
            }
        }
        if (!name.empty()) {
            if (locale_t l = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0)))
                return TimeForms{l, "%x", "%X"};
            if (name == "fr" || name.rfind("fr_", 0) == 0 || name.rfind("fr.", 0) == 0 || name.rfind("fr@", 0) == 0)
                return FrenchWithoutLocale(name);
        }
        return TimeForms{newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0)), "%x", "%X"};
    }();
    return forms;
}

std::string Strftime(bool date, const std::tm& tm) {
    const TimeForms& f = UserTimeForms();
    char buf[128];
    size_t n = strftime_l(buf, sizeof buf, date ? f.date : f.time, &tm, f.locale);
    return std::string(buf, n);
}
}  // namespace

std::string Host::ShortDate(const CivilDate& d) const {
    std::tm tm{};
    tm.tm_year = d.Year - 1900;
    tm.tm_mon = d.Month - 1;
    tm.tm_mday = d.Day;
    return Strftime(true, tm);
}

std::string Host::LongTime(const CivilTime& t) const {
    std::tm tm{};
    tm.tm_hour = t.Hour;
    tm.tm_min = t.Minute;
    tm.tm_sec = t.Second;
    return Strftime(false, tm);
}

}  // namespace sondeur
