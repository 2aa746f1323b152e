#include "shell/Host.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <locale.h>

namespace sondeur {

namespace {
// The time locale named by LC_ALL, then LC_TIME, then LANG, as the C library
// resolves it; made once and never freed, so that threads can share it.
locale_t UserTimeLocale() {
    static locale_t loc = [] {
        const char* name = nullptr;
        for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
            const char* v = std::getenv(var);
            if (v && *v) {
                name = v;
                break;
            }
        }
        locale_t l = name ? newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0)) : static_cast<locale_t>(0);
        if (!l) l = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
        return l;
    }();
    return loc;
}

std::string Strftime(const char* format, const std::tm& tm) {
    char buf[128];
    size_t n = strftime_l(buf, sizeof buf, format, &tm, UserTimeLocale());
    return std::string(buf, n);
}
}  // namespace

std::string Host::ShortDate(const CivilDate& d) const {
    std::tm tm{};
    tm.tm_year = d.Year - 1900;
    tm.tm_mon = d.Month - 1;
    tm.tm_mday = d.Day;
    return Strftime("%x", tm);
}

std::string Host::LongTime(const CivilTime& t) const {
    std::tm tm{};
    tm.tm_hour = t.Hour;
    tm.tm_min = t.Minute;
    tm.tm_sec = t.Second;
    return Strftime("%X", tm);
}

}  // namespace sondeur
